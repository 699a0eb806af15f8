// The sensitive-word filter: checks a text against the blocked words of the text resource
// "BadWord" (entries separated by "、", "," or a line feed). A lazily made singleton on the
// surviving object "BadWordTestManager"; every check first makes sure the filter exists, its
// resource is loaded and its list is built, logging each step.
//
// Two faults of the list format are mended: an empty entry (a trailing line feed, two separators
// in a row) matches nothing, where it would match every text, and a carriage return ending an
// entry (a file with CR LF line ends) is not part of the word.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/ref.h"
#include "engine/scene/text_asset.h"

class BadWordTest : public mt::Component {
public:
    static mt::Ref<BadWordTest> instance;
    mt::Res<mt::TextAsset> badWordText;
    std::vector<std::string> BadWordList;  // in file order; built once

    // Some blocked word occurs in str.
    static bool HaveBadWord(const std::string& str);
    // str is one of the blocked words.
    static bool IsBadWord(const std::string& str);
    static bool IsNotBadWord(const std::string& str) { return !IsBadWord(str); }
    // The three preparation steps alone.
    static void CreateBadWordTestManager();

    // The cores, on the current list.
    static bool new_BadWordTest(const std::string& str);
    static bool f_BadWordTest(const std::string& str);

    // The blocked words of a list text.
    static std::vector<std::string> split(const std::string& text);

    void awake() override;
    void onDestroy() override;
    void reset() override;

private:
    static void CreateBadWordTestInstance();
    static void LoadBadWordText();
    static void BuildBadWordList();
    bool listBuilt_ = false;
};
