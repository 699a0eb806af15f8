/*
 * Checks that readJson limits nesting by structure alone and says where a text is at fault. Each
 * call either fills the parsed value or fills an error with a field path or a byte position, and
 * the return value tells which of the two to read.
 */
#include "engine/core/json_limits.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

using namespace mt;
using nlohmann::json;

namespace {

// Wraps the text in arrays: nested(2, "1") gives [[1]]. The inner text may hold several elements,
// since it is pasted in as it stands.
std::string nested(int levels, const std::string& inner) {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

}  // namespace

// The depth limit counts arrays and objects only: brackets and quotes inside strings are text.
TEST(ReadJson, NestingIsLimitedByTheDocumentsStructureNotItsStrings) {
    // A whole JSON string with its own quotes. The escaped quote does not end it, and the doubled
    // backslash is one escaped character, so the quote after it does.
    const std::string tricky = R"("]]]} \" [[[[{{{{ \\")";
    const struct {
        const char* what;
        std::string text;
        bool ok;
        std::string field;
    } cases[] = {
        {"at the limit", nested(8, "1"), true, ""},
        {"one past the limit", nested(9, "1"), false, "[0][0][0][0][0][0][0][0]"},
        {"closing brackets in a string do not lower the depth",
         "[" + tricky + ", " + nested(7, "2") + "]", true, ""},
        {"opening brackets in a string do not raise it", nested(8, R"("[[[[{{{{")"), true, ""},
        {"closing brackets in a string hide no depth", nested(1, R"("]]]]]]]]", )" + nested(8, "1")), false,
         "[1][0][0][0][0][0][0][0]"},
        {"nor do they after an escaped quote", nested(1, R"("\"]]]]]]]]", )" + nested(8, "1")), false,
         "[1][0][0][0][0][0][0][0]"},
        {"an object key with brackets", R"({"[[[[[[[[[[": )" + nested(6, "{}") + "}", true, ""},
        {"objects count as arrays do", R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {"h": {}}}}}}}}})", false,
         "a.b.c.d.e.f.g.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json out;
        JsonReadError error;
        const bool ok = readJson(c.text, out, error, 8);
        EXPECT_EQ(ok, c.ok) << error.message;
        if (ok) {
            EXPECT_EQ(out, json::parse(c.text));
        } else {
            // The path leads to the first value that is too deep: with nine arrays, eight steps of
            // [0] reach the ninth.
            EXPECT_EQ(error.field, c.field);
            EXPECT_EQ(error.message, "nested deeper than 8 levels");
        }
    }
}

TEST(ReadJson, FaultsSayWhereTheyAre) {
    // Starts as an array so that the null check below shows a failed read resets it.
    json out = json::array();
    JsonReadError error;
    // 1e999 is well-formed JSON but too large for a double, so the fault has a field and is not
    // one of syntax.
    EXPECT_FALSE(readJson(std::string(R"({"events": [{"t": 1}, {"t": 1e999}]})"), out, error));
    EXPECT_EQ(error.field, "events[1].t");
    EXPECT_FALSE(error.syntax);
    EXPECT_TRUE(out.is_null());

    EXPECT_FALSE(readJson(std::string(R"({"a": [1, 2,, 3]})"), out, error));
    EXPECT_TRUE(error.syntax);
    // Bytes count from 1: the second of the two commas is the 13th character.
    EXPECT_EQ(error.byte, 13u);
}
