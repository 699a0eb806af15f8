// The test panel: one persistent panel, made from the resource "ZRTestCanvas" on first use, that
// slides out of the screen's edge with a text (the touch diagnostics report on it). Any code opens
// it with NativeTestManager::ShowTestNative(info).
#pragma once

#include <optional>
#include <string>

#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "host/pop_out_panel.h"

class NativeTestManager : public ZRPopOutPanel {
public:
    static mt::Ref<NativeTestManager> instance;
    mt::Ref<mt::Text> _infoText;
    std::string _defaultInfo;

    // Makes the panel from "ZRTestCanvas" unless one is registered.
    static void initNativeTestManager();
    static void ShowTestNative() { ShowTestNative(std::nullopt); }
    static void ShowTestNative(const std::optional<std::string>& info);

    using ZRPopOutPanel::OpenPanel;
    // Shows info (the default text without one) and slides the panel open unless it is.
    void OpenPanel(const std::optional<std::string>& info) override;
    void ClosePanel() override;

    void awake() override;
    void start() override;
    void onDestroy() override;
};

// A reusable pop-out panel with a toggle label: ">" once open, "<" once closed.
class PopOutController : public ZRPopOutPanel {
public:
    mt::Ref<mt::Text> Btn_text;
    std::string _openStr = ">";
    std::string _closeStr = "<";
    std::string _image;  // not used

    using ZRPopOutPanel::OpenPanel;
    void OpenPanel(const std::optional<std::string>& info) override;
    void ClosePanel() override;
    void start() override;

protected:
    void openingEnded() override;
    void closingEnded() override;

private:
    void setLabel(const std::string& s);
};

// Reports pressed buttons on the test panel.
struct ADTools {
    static std::vector<std::string> pressedBtnName;
    static void PressButton() { PressButton("UnKnowObject"); }
    static void PressButton(const std::string& _name);
    static void PressButtonFinish() { PressButtonFinish("UnKnowObject"); }
    static void PressButtonFinish(const std::string& _name);

private:
    static void InitTools();
    static bool _isInited;
};
