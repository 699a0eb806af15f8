// The JNI host bridge against a real VM started in this process, with a small Java host
// (tests/host/jni/java) that records the calls it gets and answers through the native method.
// The VM runs with -Xcheck:jni and its messages are captured: a leaked local reference, a JNI call
// with an exception pending or a bad argument shows up as a message and fails the test.
#include <jni.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/platform/host_service.h"
#include "engine/platform/jni/jni_host_bridge.h"
#include "engine/platform/prefs_store.h"
#include "host/host_types.h"
#include "tests/host/host_printers.h"
#include "host/zr_ad_manager.h"
#include "host/zr_reward_manager.h"

using namespace mt;
using ::testing::UnorderedElementsAre;

#if defined(__SANITIZE_ADDRESS__)
// The VM lives until the process ends and never frees what it allocated for itself.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n"; }
#endif

namespace {

std::mutex vmMessagesMutex;
std::vector<std::string> vmMessages;

jint JNICALL captureVmMessage(FILE*, const char* format, va_list args) {
    char buf[2048];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    std::lock_guard lock(vmMessagesMutex);
    vmMessages.emplace_back(buf);
    return n;
}

std::vector<std::string> takeVmMessages() {
    std::lock_guard lock(vmMessagesMutex);
    std::vector<std::string> out;
    out.swap(vmMessages);
    return out;
}

// One VM per process: a VM cannot be created again once destroyed, so it lives until exit.
JavaVM* testVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + MT_HOST_TEST_JAR;
        JavaVMOption options[3] = {};
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("vfprintf");
        options[2].extraInfo = reinterpret_cast<void*>(&captureVmMessage);
        JavaVMInitArgs init{};
        init.version = JNI_VERSION_1_8;
        init.nOptions = 3;
        init.options = options;
        init.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &init) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

JNIEnv* mainEnv() {
    JNIEnv* env = nullptr;
    testVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

JniHostSettings testSettings() {
    JniHostSettings s;
    s.playerClass = "mototrial/test/TestPlayer";
    s.activityType = "Lmototrial/test/TestActivity;";
    s.callbackClass = "mototrial/test/HostCallbacks";
    return s;
}

// The Java host: installs a fresh TestActivity as the current activity and reads its records.
class JavaHost {
public:
    explicit JavaHost(JNIEnv* env) : env_(env) {
        jclass player = env->FindClass("mototrial/test/TestPlayer");
        jclass activity = env->FindClass("mototrial/test/TestActivity");
        player_ = static_cast<jclass>(env->NewGlobalRef(player));
        activityClass_ = static_cast<jclass>(env->NewGlobalRef(activity));
        env->DeleteLocalRef(player);
        env->DeleteLocalRef(activity);
        jobject a = env->NewObject(activityClass_, env->GetMethodID(activityClass_, "<init>", "()V"));
        activity_ = env->NewGlobalRef(a);
        env->DeleteLocalRef(a);
        setPresent(true);
    }
    ~JavaHost() {
        setPresent(false);
        env_->DeleteGlobalRef(activity_);
        env_->DeleteGlobalRef(activityClass_);
        env_->DeleteGlobalRef(player_);
    }

    void setPresent(bool present) {
        jfieldID f = env_->GetStaticFieldID(player_, "currentActivity", "Lmototrial/test/TestActivity;");
        env_->SetStaticObjectField(player_, f, present ? activity_ : nullptr);
    }

    // Calls as the Java side recorded them, one per line.
    std::string takeCalls() {
        jmethodID m = env_->GetMethodID(activityClass_, "takeCalls", "()Ljava/lang/String;");
        auto s = static_cast<jstring>(env_->CallObjectMethod(activity_, m));
        if (env_->ExceptionCheck()) {
            env_->ExceptionClear();
            ADD_FAILURE() << "takeCalls threw";
            return {};
        }
        const jchar* chars = env_->GetStringChars(s, nullptr);
        std::u16string u(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(env_->GetStringLength(s)));
        env_->ReleaseStringChars(s, chars);
        env_->DeleteLocalRef(s);
        return utf8(u);
    }

    // Waits until the host's answering threads have sent their answers.
    void joinAnswers() {
        env_->CallVoidMethod(activity_, env_->GetMethodID(activityClass_, "joinAnswers", "()V"));
        EXPECT_FALSE(env_->ExceptionCheck());
    }

private:
    // Independent of the bridge's own conversion, so that a mistake there cannot cancel out.
    static std::string utf8(const std::u16string& u) {
        std::string out;
        for (std::size_t i = 0; i < u.size(); ++i) {
            char32_t c = u[i];
            if (c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    JNIEnv* env_;
    jclass player_ = nullptr;
    jclass activityClass_ = nullptr;
    jobject activity_ = nullptr;
};

// Stands in for the level selection: receives "PlayVideoSuccess" and notes where it ran.
struct UnlockReceiver : Component {
    std::vector<std::string> unlocked;
    std::thread::id ranOn;
    void PlayVideoSuccess(std::string levelKey) {
        unlocked.push_back(std::move(levelKey));
        ranOn = std::this_thread::get_id();
    }
};

class JniHostBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerHostTypes();
        Registry::global().component<UnlockReceiver>("JniUnlockReceiver").hostAnswer("PlayVideoSuccess", &UnlockReceiver::PlayVideoSuccess);
    }

    void SetUp() override {
        ASSERT_NE(testVm(), nullptr) << "the Java VM did not start";
        env = mainEnv();
        java = std::make_unique<JavaHost>(env);
        world.log().setEcho(false);
        world.addService<PrefsStore>(world, "");
        host = &world.addService<HostService>(std::make_unique<JniHostBridge>(testVm(), testSettings()));
        bridge = host->bridgeAs<JniHostBridge>();
        takeVmMessages();
    }

    void TearDown() override {
        java.reset();
        std::vector<std::string> messages = takeVmMessages();
        EXPECT_TRUE(messages.empty()) << "the VM complained: " << messages.front();
    }

    JNIEnv* env = nullptr;
    std::unique_ptr<JavaHost> java;
    World world;
    CurrentWorld current{world};
    HostService* host = nullptr;
    JniHostBridge* bridge = nullptr;
};

TEST_F(JniHostBridgeTest, CallsTheActivityWithZeroToThreeStrings) {
    ASSERT_TRUE(bridge->callbacksBound());
    EXPECT_TRUE(Host::call("ShowAD"));
    EXPECT_TRUE(Host::call("PlayVideo", "level4"));
    EXPECT_TRUE(Host::call("Pair", "隐私政策", "🏍 level 10"));
    EXPECT_TRUE(Host::call("ShowVideo", "ZR_RewardManager", "RewardCallBack", ""));
    java->joinAnswers();
    EXPECT_EQ(java->takeCalls(),
              "ShowAD()\n"
              "PlayVideo(level4)\n"
              "Pair(隐私政策,🏍 level 10)\n"
              "ShowVideo(ZR_RewardManager,RewardCallBack,)");
}

TEST_F(JniHostBridgeTest, FailuresAreCaughtAndTheNextCallStillWorks) {
    struct Case {
        const char* what;
        HostCall call;
        bool activityPresent;
        const char* reason;  // part of lastError()
    };
    const Case cases[] = {
        {"missing method", {"ShowTestNative", {}}, true, "NoSuchMethodError"},
        {"wrong number of strings", {"ShowAD", {"extra"}}, true, "NoSuchMethodError"},
        {"method throws", {"Broken", {}}, true, "host broke"},
        {"no activity", {"ShowAD", {}}, false, "no current activity"},
        {"four strings", {"ShowVideo", {"a", "b", "c", "d"}}, true, "at most 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        java->setPresent(c.activityPresent);
        EXPECT_FALSE(host->call(c.call));
        EXPECT_NE(bridge->lastError().find(c.reason), std::string::npos) << bridge->lastError();
        EXPECT_FALSE(env->ExceptionCheck());
        java->setPresent(true);
        EXPECT_TRUE(Host::call("ShowAD"));
    }
    EXPECT_EQ(java->takeCalls(), "ShowAD()\nShowAD()\nShowAD()\nShowAD()\nShowAD()");

    // The game's side of a missing placement: one line, and it carries on.
    ZRADManager::ShowTestNative();
    ZRADManager::ShowADOnAnyWhere();
    EXPECT_EQ(world.log().lines(),
              (std::vector<std::string>{"接口：ShowTestNative()没有实现", "接口：ShowADOnAnyWhere()没有实现"}));
}

TEST(JniHostSettings, TheDefaultPlayerClassIsTheGamesOwnBuildSetting) {
    const JniHostSettings s;
    EXPECT_EQ(s.playerClass, MT_ANDROID_PLAYER_CLASS);
    EXPECT_EQ(s.playerClass.rfind("com/mototrial/", 0), 0u) << s.playerClass;
    EXPECT_EQ(s.callbackClass, s.playerClass);
    EXPECT_EQ(s.activityField, "currentActivity");
}

TEST_F(JniHostBridgeTest, WithoutThePlayerClassEveryCallFails) {
    JniHostSettings s = testSettings();
    s.playerClass = "mototrial/test/NoSuchPlayer";
    JniHostBridge missing(testVm(), s);
    EXPECT_FALSE(missing.call({"ShowAD", {}}));
    EXPECT_NE(missing.lastError().find("no player class"), std::string::npos);
    EXPECT_FALSE(env->ExceptionCheck());
    // The bridge of the world still answers the native method.
    EXPECT_TRUE(Host::call("ShowAD"));
}

TEST_F(JniHostBridgeTest, AnswersFromAnyThreadArriveOnTheMainThreadInTheNextFrame) {
    GameObject* selection = world.createObject("LevelSelection");
    auto* unlock = static_cast<UnlockReceiver*>(selection->addComponent("JniUnlockReceiver"));
    int rewards = 0;
    std::thread::id rewardedOn;
    ZRADManager::ShowVideo([&] {
        ++rewards;
        rewardedOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(Host::call("PlayVideo", "level4"));
    // A game thread the VM has never seen: the bridge attaches it for the call.
    bool fromWorker = false;
    std::thread worker([&] { fromWorker = bridge->call({"PlayVideo", {"level7"}}); });
    worker.join();
    EXPECT_TRUE(fromWorker);
    java->joinAnswers();

    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(unlock->unlocked.empty());
    world.frame(1.0f / 60);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardedOn, std::this_thread::get_id());
    EXPECT_EQ(unlock->unlocked, (std::vector<std::string>{"level4", "level7"}));
    EXPECT_EQ(unlock->ranOn, std::this_thread::get_id());

    // The reward was answered from a thread of its own, so it may come before or after the others.
    EXPECT_THAT(host->callbacks(), UnorderedElementsAre(HostCallback{"LevelSelection", "PlayVideoSuccess", "level4"},
                                                        HostCallback{"LevelSelection", "PlayVideoSuccess", "level7"},
                                                        HostCallback{"ZR_RewardManager", "RewardCallBack", ""}));
}

TEST_F(JniHostBridgeTest, AnswerValuesKeepTheirText) {
    GameObject* selection = world.createObject("LevelSelection");
    auto* unlock = static_cast<UnlockReceiver*>(selection->addComponent("JniUnlockReceiver"));
    EXPECT_TRUE(Host::call("PlayVideo", "关卡🏁4"));
    world.frame(1.0f / 60);
    EXPECT_EQ(unlock->unlocked, (std::vector<std::string>{"关卡🏁4"}));
}

TEST_F(JniHostBridgeTest, ManyCallsLeaveNoLocalReferencesBehind) {
    // -Xcheck:jni reports a frame that holds more local references than it planned for.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Host::call("Pair", "a", "b"));
        ASSERT_FALSE(Host::call("ShowTestNative"));
        ASSERT_FALSE(Host::call("Broken"));
    }
    env->PopLocalFrame(nullptr);
    java->takeCalls();
}

}  // namespace
