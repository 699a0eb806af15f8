// Reading JSON that comes from outside the program (scenes, prefabs, the scene list, resources,
// input scripts) within limits the rest of the engine can rely on: no value nested deeper than
// kMaxJsonDepth, no number outside the range of a double. Whatever fails is reported with the
// path of the value at fault ("events[3].t"), never thrown at the caller.
//
// Header only and written against any nlohmann-style JSON type, so that the core does not depend
// on the JSON library: the modules that parse JSON already do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// Objects a scene or prefab may nest below one another: code walks hierarchies recursively.
constexpr int kMaxHierarchyDepth = 128;

// Deep enough for any hierarchy a scene may hold (see kMaxHierarchyDepth), shallow enough that
// code walking a document recursively cannot run out of stack.
constexpr int kMaxJsonDepth = 512;

struct JsonReadError {
    std::string field;    // the path of the value at fault, "objects[0].children[2].name"; may be empty
    std::string message;  // what is wrong, on one line
    bool syntax = false;  // a syntax error, at `byte`
    std::size_t byte = 0;
};

namespace detail {
struct JsonPathFrame {
    bool array = false;
    long index = -1;  // the last element started in an array
    std::string key;  // the last key read in an object
};

inline std::string jsonPath(const std::vector<JsonPathFrame>& frames, bool nextElement) {
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const JsonPathFrame& f = frames[i];
        if (f.array) {
            long index = f.index + (nextElement && i + 1 == frames.size() ? 1 : 0);
            if (index < 0) continue;
            out += '[';
            out += std::to_string(index);
            out += ']';
        } else if (!f.key.empty() || i + 1 < frames.size()) {
            if (!out.empty()) out += '.';
            out += f.key;
        }
    }
    // A path through hundreds of levels keeps its start (the field) and its end (the place).
    constexpr std::size_t kKeep = 80;
    if (out.size() > 2 * kKeep) {
        // Cut between segments, before a '[' or a '.', never inside a key or an index.
        std::size_t head = out.find_last_of("[.", kKeep), tail = out.find_first_of("[.", out.size() - kKeep);
        if (head == std::string::npos || head == 0) head = kKeep;
        if (tail == std::string::npos) tail = out.size() - kKeep;
        if (out[tail] == '.') ++tail;
        out = out.substr(0, head) + "…" + out.substr(tail);
    }
    return out;
}

struct JsonDepthExceeded {
    std::string field;
};

// Whether no array or object in `text` opens deeper than `maxDepth`, brackets in strings aside.
// Text that is not JSON may pass; the parser then tells what is wrong with it.
inline bool nestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '"':
                for (++i; i < text.size() && text[i] != '"'; ++i)
                    if (text[i] == '\\') ++i;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}
}  // namespace detail

// Parses `text` into `out`. False with `error` filled when the text is not JSON, nests deeper than
// `maxDepth` or holds a number a double cannot hold.
template <class J>
bool readJson(std::string_view text, J& out, JsonReadError& error, int maxDepth = kMaxJsonDepth) {
    // Sound documents, nearly all of them, are read without following the path: that costs a call
    // and a copy of every key. Only a document that fails is read again to say where.
    if (detail::nestsWithin(text, maxDepth)) {
        try {
            out = J::parse(text.begin(), text.end());
            return true;
        } catch (const typename J::exception&) {
        }
    }
    using detail::JsonPathFrame;
    std::vector<JsonPathFrame> frames;
    auto startElement = [&] {
        if (!frames.empty() && frames.back().array) ++frames.back().index;
    };
    typename J::parser_callback_t track = [&](int, typename J::parse_event_t event, J& parsed) {
        using E = typename J::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                startElement();
                if (static_cast<int>(frames.size()) >= maxDepth)
                    throw detail::JsonDepthExceeded{detail::jsonPath(frames, false)};
                frames.push_back({event == E::array_start, -1, {}});
                break;
            case E::object_end:
            case E::array_end:
                if (!frames.empty()) frames.pop_back();
                break;
            case E::key:
                if (!frames.empty() && parsed.is_string()) frames.back().key = parsed.template get<std::string>();
                break;
            case E::value: startElement(); break;
        }
        return true;
    };
    try {
        out = J::parse(text.begin(), text.end(), track);
        return true;
    } catch (const detail::JsonDepthExceeded& e) {
        error = {e.field, "nested deeper than " + std::to_string(maxDepth) + " levels", false, 0};
    } catch (const typename J::parse_error& e) {
        error = {"", e.what(), true, e.byte};
    } catch (const typename J::exception& e) {
        // The number that does not fit is the value the path leads to next.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = {detail::jsonPath(frames, true), what, false, 0};
    }
    out = J();
    return false;
}

}  // namespace mt
