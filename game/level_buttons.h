// The look of the level buttons of the level selection: a level's thumbnail picture
// ("level_thumb_levelN" among the resources) when there is one, else its number in large type;
// a "敬请期待" badge on a level whose scene this build does not have yet; and on an unlocked level
// that has been completed, its best time ("最佳 0:42.30").
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class GameObject;
class Image;
class Text;
}  // namespace mt

class LevelButtons : public mt::Component {
public:
    // Element i belongs to level i + 1.
    std::vector<mt::Ref<mt::Image>> thumbnails;
    std::vector<mt::Ref<mt::GameObject>> numbers;
    std::vector<mt::Ref<mt::GameObject>> comingSoon;
    std::vector<mt::Ref<mt::Text>> bestTimes;

    void awake() override;
    // After the level selection has stored "level1" as unlocked.
    void start() override;

    // The picture resource of level n's thumbnail.
    static std::string thumbnailName(int n);
};
