/*
 * Dresses the level buttons in two passes over levels 1 to levelCount. awake chooses between
 * picture and number and sets the badge of unbuilt levels; start fills in the best times, later
 * because it reads the unlock flags from the preferences. Level n uses element n - 1, and a list
 * too short to hold it is passed over.
 */
#include "game/level_buttons.h"

#include <string>

#include "common/pref_keys.h"
#include "engine/core/game_object.h"
#include "engine/scene/resource_store.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/best_time.h"
#include "game/level_selection.h"
#include "game/scene_objects.h"

std::string LevelButtons::thumbnailName(int n) { return "level_thumb_" + std::string(mt::prefkey::levelKey(n)); }

void LevelButtons::awake() {
    const mt::ResourceStore* store = mt::Resources::store();
    for (int n = 1; n <= mt::prefkey::levelCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const std::string picture = thumbnailName(n);
        // With no resource store at all, a level counts as having no picture and shows its number.
        const bool hasPicture =
            store && store->contentFiles().exists(mt::ResourceStore::fileOf(picture, ".png"));
        if (i < thumbnails.size() && thumbnails[i]) {
            thumbnails[i]->gameObject().setActive(hasPicture);
            if (hasPicture) thumbnails[i]->sprite = picture;
        }
        if (i < numbers.size()) gameflow::setActive(numbers[i], !hasPicture);
        if (i < comingSoon.size())
            gameflow::setActive(comingSoon[i], !LevelSelection::levelBuilt(std::string(mt::prefkey::levelKey(n))));
    }
}

// A locked level shows no time even if one was stored: its lock covers the button.
void LevelButtons::start() {
    for (int n = 1; n <= mt::prefkey::levelCount && static_cast<std::size_t>(n) <= bestTimes.size(); ++n) {
        mt::Text* text = bestTimes[static_cast<std::size_t>(n - 1)].get();
        if (!text) continue;
        const std::string level(mt::prefkey::levelKey(n));
        // Only a stored 1 counts as unlocked. Otherwise best stays empty, and the text is switched
        // off rather than left showing what the scene put there.
        const std::optional<float> best = mt::Prefs::getInt(level) == 1 ? game::storedBestTime(level) : std::nullopt;
        text->gameObject().setActive(best.has_value());
        if (best) text->text = game::bestTimeBadge(*best);
    }
}
