// The JSON run report of a run, headless or in the window: {"frames", "sim_seconds",
// "wall_seconds", "log", …}.
// Every module adds its own key ("prefs", and later "scene", "bike", "level", "host_calls",
// "host_callbacks"); keys appear in the order they were first set.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mt {

class RunReport {
public:
    using Json = nlohmann::ordered_json;

    // Sets or replaces one key.
    RunReport& set(std::string_view key, Json value);
    const Json& json() const { return json_; }

    // Pretty-printed; text that is not UTF-8 (a log line, a stored string) is replaced, not fatal.
    std::string dump() const;
    // False with `error` set when the file cannot be written.
    bool write(const std::filesystem::path& file, std::string& error) const;

private:
    Json json_ = Json::object();
};

}  // namespace mt
