// Input scripts: any text either parses or is refused with one line; a script that parses plays
// through a world with the UI's event system without a crash, however its events pile up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = mt::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script) return 0;
    // What a recording writes must read back.
    std::string again;
    if (!mt::InputScript::parse(script->toJson(), again)) __builtin_trap();

    mt::World w;
    w.log().setEcho(false);
    mt::CurrentWorld cw(w);
    w.addService<mt::EventSystem>(w);
    mt::GameObject* canvas = w.createObject("Canvas");
    canvas->addComponent<mt::Canvas>();
    mt::GameObject* b = w.createObject("Go", &canvas->transform());
    b->addComponent<mt::RectTransform>()->sizeDelta = {200, 80};
    b->addComponent<mt::Image>();
    b->addComponent<mt::Button>();
    w.service<mt::InputService>()->play(std::move(*script));
    // Ten frames of a tenth of a second: the events of the script's first second.
    for (int i = 0; i < 10; ++i) w.frame(0.1f);
    return 0;
}
