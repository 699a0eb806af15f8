// The host-configured widgets: privacy policy, customer-service e-mail and more games ask the
// host on every activation and hide on "-1"; the account-clearing button asks the host to clear.
#include "shell_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "shell/clean_package_data.h"
#include "shell/link_widgets.h"

namespace shelltest {
namespace {

class LinkTest : public ShellTest {
protected:
    // Builds a widget the way an editor would: object, label child, component, then reset() by
    // hand. The label has to exist before reset(), which looks for the text to caption. reset()
    // also renames the object, so later lookups need the ZR_ name whatever was passed in.
    template <class T>
    T* widget(const std::string& name) {
        mt::GameObject* o = make(name);
        o->addComponent<mt::RectTransform>();
        make("Label", o)->addComponent<mt::Text>();
        auto* c = o->addComponent<T>();
        c->reset();
        return c;
    }
    void clearLog() { world.log().clear(); }
};

// What one widget exchanges with the host: its object name, the method it calls, the method the
// host answers on and the test value it sends along.
struct Family {
    const char* object;
    const char* request;
    const char* answerMethod;
    const char* testValue;
};
// The order matters: the tests create their widgets as policy, e-mail, more games, and the
// recorded calls are compared with this table by index.
const Family kFamily[] = {
    {"ZR_PolicyManager", "SetPolicy", "setPolicy", "1"},
    {"ZR_EmailManager", "SetEmail", "setEmail", "1234567890"},
    {"ZR_MoreGameManager", "SetMoreGame", "setMoreGame", "1"},
};


TEST_F(LinkTest, TheSetUpStepNamesEachWidgetAndCaptionsIt) {
    // Deliberately created under another name, so that the check on the next line proves the
    // renaming.
    auto* policy = widget<PolicyManager>("Policy");
    EXPECT_EQ(policy->gameObject().name(), "ZR_PolicyManager");
    EXPECT_EQ(policy->getComponentInChildren<mt::Text>()->text, "隐私政策");
    auto* more = widget<MoreGameManager>("More");
    EXPECT_EQ(more->gameObject().name(), "ZR_MoreGameManager");
    EXPECT_EQ(more->getComponentInChildren<mt::Text>()->text, "更多精彩");
    auto* email = widget<EmailManager>("Mail");
    EXPECT_EQ(email->gameObject().name(), "ZR_EmailManager");
    // The test never assigns EmailNum; reset() finds the label and links it.
    ASSERT_TRUE(email->EmailNum);
    // The suffix starts with '@', as checked at the end, so number and suffix join into one
    // address without a separator here.
    EXPECT_EQ(email->EmailNum->text, "客服邮箱：1234567890" + mailDomainSuffix());
    EXPECT_EQ(email->EmailNum->fontSize, 20);
    EXPECT_EQ(email->EmailNum->horizontalOverflow, mt::Text::HorizontalOverflow::Overflow);
    ASSERT_TRUE(email->EmailNum->getComponent<mt::Outline>());
    const auto* rect = email->getComponent<mt::RectTransform>();
    EXPECT_EQ(rect->anchorMin, mt::Vec2(0, 1));
    EXPECT_EQ(rect->sizeDelta, mt::Vec2(0, 0));
    // Policy and more games log three lines each. The e-mail widget logs two, as it has no line
    // about a button caption.
    for (const char* line : {"隐私政策检测器已就绪", "隐私政策管理器名字已重置", "隐私政策按钮文案已重置为“隐私政策”",
                             "更多精彩检测器已就绪", "更多精彩管理器名字已重置", "更多精彩按钮文案已重置为“更多精彩”",
                             "邮箱检测器已就绪", "邮箱管理器名字已重置"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(mailDomainSuffix().front(), '@');
}

TEST_F(LinkTest, EveryActivationAsksTheHostWithTheCurrentTestValue) {
    withHost();
    auto* policy = widget<PolicyManager>("ZR_PolicyManager");
    auto* email = widget<EmailManager>("ZR_EmailManager");
    auto* more = widget<MoreGameManager>("ZR_MoreGameManager");
    frame();
    ASSERT_EQ(calls().size(), 3u);
    // The requests arrive in the order in which the widgets were created, so call i belongs to row
    // i. The arguments are object, answer method and test value, which tell the host where to send
    // its answer.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls()[i].method, kFamily[i].request);
        EXPECT_EQ(calls()[i].args, (std::vector<std::string>{kFamily[i].object, kFamily[i].answerMethod, kFamily[i].testValue}));
    }
    // Changing the value sends nothing by itself. Switching the object off and on asks again at
    // once, without a frame in between, and the fourth call carries "7" instead of the first
    // value.
    policy->TestValue = "7";
    policy->gameObject().setActive(false);
    policy->gameObject().setActive(true);
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[3].args, (std::vector<std::string>{"ZR_PolicyManager", "setPolicy", "7"}));
    (void)email;
    (void)more;
}

TEST_F(LinkTest, OnlyExactlyMinusOneHidesAWidget) {
    withHost();
    widget<PolicyManager>("ZR_PolicyManager");
    widget<EmailManager>("ZR_EmailManager");
    widget<MoreGameManager>("ZR_MoreGameManager");
    frame();
    for (const Family& f : kFamily) {
        SCOPED_TRACE(f.object);
        // The near misses show that the answer is compared as exact text: blanks are not trimmed,
        // another negative number does not count and neither does an empty answer.
        for (const char* value : {" -1", "-1 ", "1", "", "-2"}) {
            answer(f.object, f.answerMethod, value);
            frame();
            EXPECT_TRUE(world.find(f.object)) << '"' << value << '"';
        }
        // Sent last, because the widget can no longer be found by name afterwards.
        answer(f.object, f.answerMethod, "-1");
        frame();
        EXPECT_FALSE(world.find(f.object));
        EXPECT_TRUE(logged(std::string("隐藏") + f.object));
    }
}

// The host reaches the answer operations only: a tap's operation is not one of them.
TEST_F(LinkTest, TheHostCanAnswerButNotTap) {
    withHost();
    widget<PolicyManager>("ZR_PolicyManager");
    widget<MoreGameManager>("ZR_MoreGameManager");
    frame();
    // The widgets have already sent their start-up requests, so the count is taken here and not
    // assumed to be zero.
    const std::size_t before = calls().size();
    // "Policy" and "MoreGame" are also the host calls that a tap makes. If these messages reached
    // the widgets, they would call the host and the count would rise.
    answer("ZR_PolicyManager", "Policy", "");
    answer("ZR_MoreGameManager", "MoreGame", "");
    frame();
    EXPECT_EQ(calls().size(), before);
}

TEST_F(LinkTest, TheEmailLineShowsTheAnswerWithTheMailDomain) {
    withHost();
    // Built by hand instead of with widget(), because the Button has to be on the object before
    // the e-mail component.
    mt::GameObject* o = make("ZR_EmailManager");
    auto* button = o->addComponent<mt::Button>();
    make("Label", o)->addComponent<mt::Text>();
    auto* email = o->addComponent<EmailManager>();
    email->reset();
    frame();
    EXPECT_FALSE(button->enabled());  // the line is not a button
    // The empty answer comes second to show that it replaces the earlier number: the line then
    // holds just the caption and the mail domain, not "88886666" or the test value.
    for (const char* value : {"88886666", ""}) {
        answer("ZR_EmailManager", "setEmail", value);
        frame();
        EXPECT_EQ(email->EmailNum->text, std::string("客服邮箱：") + value + mailDomainSuffix());
    }
}

TEST_F(LinkTest, ATapHandsThePageToTheHost) {
    withHost();
    auto* policy = widget<PolicyManager>("ZR_PolicyManager");
    auto* more = widget<MoreGameManager>("ZR_MoreGameManager");
    frame();
    // Start-up requests come first in the record, so the tap's calls are looked up relative to
    // this count.
    const std::size_t before = calls().size();
    // These widgets react to the press itself, unlike the account button, which waits for the
    // click. The calls are recorded at once, with no frame needed.
    policy->onPointerDown({});
    more->onPointerDown({});
    ASSERT_EQ(calls().size(), before + 2);
    EXPECT_EQ(calls()[before].method, "Policy");
    EXPECT_TRUE(calls()[before].args.empty());
    EXPECT_EQ(calls()[before + 1].method, "MoreGame");
}

TEST_F(LinkTest, AFailingCallLogsItsLineAndTheWidgetStays) {
    withoutHost();
    widget<PolicyManager>("ZR_PolicyManager");
    auto* email = widget<EmailManager>("ZR_EmailManager");
    auto* more = widget<MoreGameManager>("ZR_MoreGameManager");
    frame();
    // The messages are compared word for word and do not share one pattern: the e-mail line has
    // empty brackets, while the other two requests list their parameters.
    EXPECT_TRUE(logged("接口：SetPolicy(String GameObjectName,String Method,String CallbackValue)没有实现"));
    EXPECT_TRUE(logged("接口：SetEmail()没有实现"));
    EXPECT_TRUE(logged("接口：SetMoreGame(String GameObjectName,String Method,String CallbackValue)没有实现"));
    // Calls the tap's operation directly; it has a log line of its own, apart from the start-up
    // request's.
    more->MoreGame();
    EXPECT_TRUE(logged("接口：MoreGame()没有实现"));
    // With no answer, the line keeps the text that reset() gave it.
    EXPECT_EQ(email->EmailNum->text, "客服邮箱：1234567890" + mailDomainSuffix());
    EXPECT_TRUE(world.find("ZR_PolicyManager"));
}

TEST_F(LinkTest, AccountClearingAsksTheHostOnEveryTapAndItsAnswerChangesNothing) {
    withHost();
    mt::GameObject* o = make("LogOut");
    make("Label", o)->addComponent<mt::Text>();
    auto* clean = o->addComponent<CleanPackageData>();
    clean->reset();
    EXPECT_EQ(o->name(), "ZR_LogOutButton");
    EXPECT_EQ(o->getComponentInChildren<mt::Text>()->text, "注销账号");
    // Two stored values, a number and a string, serve as witnesses: both must be unchanged after
    // the host's answer.
    prefs->setInt("level4", 1);
    prefs->setString("MusicStatus", "OFF");
    frame();
    // Two taps must give two calls, so there is no guard that lets just the first through.
    clean->onPointerClick({});
    clean->onPointerClick({});
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].method, "CleanPackageData");
    EXPECT_TRUE(calls()[0].args.empty());
    answer("ZR_LogOutButton", "CleanPackageCallBack", "");
    frame();
    EXPECT_EQ(prefs->getInt("level4"), 1);
    EXPECT_EQ(prefs->getString("MusicStatus"), "OFF");
    EXPECT_TRUE(world.find("ZR_LogOutButton"));
}

TEST_F(LinkTest, AccountClearingWithoutTheHostMethodLogsTheReminder) {
    withoutHost();
    mt::GameObject* o = make("ZR_LogOutButton");
    // reset() is not called here: the object already has its final name, and it has no label to
    // caption.
    auto* clean = o->addComponent<CleanPackageData>();
    frame();
    // Drops whatever was logged during start-up, so that the reminder must be the single entry.
    world.log().clear();
    clean->onPointerClick({});
    // lines() counts log entries and not lines of text: the one message contains a line break.
    ASSERT_EQ(world.log().lines().size(), 1u);
    EXPECT_EQ(world.log().lines()[0],
              "CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调(\"ZR_LogOutButton\",\"CleanPackageCallBack\",\"\")");
}

}  // namespace
}  // namespace shelltest
