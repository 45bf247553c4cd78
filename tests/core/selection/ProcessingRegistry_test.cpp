/*
 * Checks how processing windows are registered by name and launched, with fake windows in place of
 * real ones. A launch finds the unit by name, hands it the caller's parameters plus a FormStyle
 * line, and runs it modally or modelessly; the result is the window's own, or -1 when the launch
 * is refused. The tests follow the hourglass cursor through each of these steps, since it must be
 * off while a window is shown and after the launch ends. Messages are collected by the scripted
 * UI, and the last test goes through the program-wide registry and the host's hooks.
 */
#include "selection/ProcessingRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ScriptedUI.h"

namespace {

// A processing window without a screen: records what it was given and how it was shown.
class FakeUnit : public TProcessingUnitBase {
  public:
    std::string caption = "データ選択";
    // Set to false, it makes Execute report the failure and return -1 without showing the window.
    bool initialises = true;
    int modalResult = 1;
    std::function<int()> onShowModal;  // replaces modalResult when set

    int modelessShows = 0;
    int modalShows = 0;
    bool hourglassWhenShown = false;
    // Opens the parameters held by the base class to the tests.
    const TParamText& Given() const { return Params(); }

  protected:
    std::string Caption() const override { return caption; }
    bool Initialise() override { return initialises; }
    void ShowModeless() override {
        ++modelessShows;
        // Taken at the moment of showing, because the cursor has been changed again by the time
        // the launch returns.
        hourglassWhenShown = HourglassShown();
    }
    int ShowModal() override {
        ++modalShows;
        hourglassWhenShown = HourglassShown();
        return onShowModal ? onShowModal() : modalResult;
    }
};

// Overrides Execute itself, so none of the base class's start steps run before the exception.
class ThrowingUnit : public IProcessingUnit {
  public:
    int Execute(bool) override { throw std::runtime_error("broken window"); }
    void SetParams(const TParamText&) override {}
};

// Empty types that serve only as registration keys, one for each kind of window.
struct KindA {};
struct KindB {};
struct KindC {};
struct KindD {};

class ProcessingRegistryTest : public ::testing::Test {
  protected:
    // The cursor, its hook and the host's hooks are the run's: each test has a run of its own.

    // Registers a fake under name; every launch hands out the same unit, owned by the test.
    FakeUnit& Add(std::type_index kind, const std::string& name) {
        units.push_back(std::make_unique<FakeUnit>());
        // The factory keeps this plain pointer. It stays valid when the vector grows, because only
        // the owning pointers move and not the units.
        FakeUnit* unit = units.back().get();
        registry.Register(kind, name, [unit] { return unit; });
        return *unit;
    }

    ScriptedUI ui;
    TProcessingRegistry registry;
    std::vector<std::unique_ptr<FakeUnit>> units;
};

// The second registration of a kind is dropped whole, name and factory, so "Other" never appears
// among the names. Two kinds may share a name, and the one registered first is then the one
// created.
TEST_F(ProcessingRegistryTest, AKindRegisteredTwiceKeepsItsFirstName) {
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    registry.Register<KindA>("Other", [] { return nullptr; });
    Add(typeid(KindB), "QvDataSenkaku");  // names are not tested for duplicates

    EXPECT_EQ(registry.Names(), (std::vector<std::string>{"QvDataSenkaku", "QvDataSenkaku"}));
    EXPECT_EQ(registry.Create("Other"), nullptr);
    EXPECT_EQ(registry.Create("QvDataSenkaku"), &unit);  // the first match
}

TEST_F(ProcessingRegistryTest, CreateFindsNamesWithoutRegardToCase) {
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    EXPECT_EQ(registry.Create("qvdatasenkaku"), &unit);
    EXPECT_EQ(registry.Create("QVDATASENKAKU"), &unit);
    // A name that is only the beginning of a registered one does not match.
    EXPECT_EQ(registry.Create("QvDataSenkak"), nullptr);
    EXPECT_EQ(registry.Create(""), nullptr);
}

// One launch and what must come of it; only mode 1 is modal.
struct LaunchCase {
    const char* label;
    int mode;
    const char* params;
    int modalResult;
    int expected;
    bool modal;
    const char* formStyle;  // the first FormStyle the window sees
    const char* lastLine;
};

class ProcessingLaunch : public ProcessingRegistryTest, public ::testing::WithParamInterface<LaunchCase> {};

// The name is launched in another case than it was registered in, so the lookup without regard to
// case is covered here too.
TEST_P(ProcessingLaunch, HandsOverTheParametersAndReturnsTheResult) {
    const auto& c = GetParam();
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    unit.modalResult = c.modalResult;

    EXPECT_EQ(registry.Launch("qvDataSenkaku", c.mode, c.params), c.expected);

    EXPECT_EQ(unit.modalShows, c.modal ? 1 : 0);
    EXPECT_EQ(unit.modelessShows, c.modal ? 0 : 1);
    EXPECT_FALSE(unit.hourglassWhenShown);  // the window starts with the default cursor
    EXPECT_FALSE(HourglassShown());
    // The launcher adds its own FormStyle as the last line, and a lookup takes the first. With
    // "FormStyle=3\rA=1" in mode 1 the lines become FormStyle=3, A=1, FormStyle=2, so the window
    // sees 3 while the last line says 2.
    EXPECT_EQ(unit.Given().Value("FormStyle"), c.formStyle);
    EXPECT_EQ(unit.Given().Lines().back(), c.lastLine);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessingLaunch,
    ::testing::Values(
        LaunchCase{"ModalConfirmed", 1, "SyoriType=1", 1, 1, true, "2", "FormStyle=2"},
        LaunchCase{"ModalCancelled", 1, "SyoriType=1", 2, 2, true, "2", "FormStyle=2"},
        LaunchCase{"ModelessReturnsOneAtOnce", 0, "SyoriType=1", 2, 1, false, "0", "FormStyle=0"},
        LaunchCase{"AnyOtherModeIsModeless", 5, "", 2, 1, false, "0", "FormStyle=0"},
        LaunchCase{"CallersFormStyleComesFirst", 1, "FormStyle=3\rA=1", 1, 1, true, "3", "FormStyle=2"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// Mixed line breaks in the caller's text are split before the FormStyle line is added.
TEST_F(ProcessingRegistryTest, ParametersArriveLineByLine) {
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    registry.Launch("QvDataSenkaku", 1, "SyoriType=2\r\nDataPath=/d/x=y\nKey=");
    EXPECT_EQ(unit.Given().Lines(),
              (std::vector<std::string>{"SyoriType=2", "DataPath=/d/x=y", "Key=", "FormStyle=2"}));
}

TEST_F(ProcessingRegistryTest, AnUnknownNameShowsTheMissingInterfaceMessage) {
    Add(typeid(KindA), "QvDataSenkaku");
    // A factory that returns null is reported exactly like a name nobody registered.
    registry.Register<KindB>("QvNoInterface", [] { return nullptr; });

    for (const char* name : {"QvKihonWiz", "QvNoInterface"}) {
        ui.messages.clear();
        EXPECT_EQ(registry.Launch(name, 1, ""), -1) << name;
        ASSERT_EQ(ui.messages.size(), 1u) << name;
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Ok);
        EXPECT_EQ(ui.messages[0].text,
                  "処理を起動するためのインターフェースが実装されていません。\rライブラリのロードに失敗した可"
                  "能性があります。");
        EXPECT_FALSE(HourglassShown());
    }
}

TEST_F(ProcessingRegistryTest, AnEmptyNameIsRefusedWithoutTouchingTheCursor) {
    std::vector<bool> cursor;
    SetHourglassHook([&](bool shown) { cursor.push_back(shown); });
    EXPECT_EQ(registry.Launch("", 1, "A=1"), -1);
    // The empty name is turned away before the hourglass goes up, so the hook is not called even
    // once.
    EXPECT_TRUE(cursor.empty());
    EXPECT_TRUE(ui.messages.empty());
}

// A window that launches before its own start still runs under the launcher's hourglass.
class EagerUnit : public IProcessingUnit {
  public:
    // Runs inside Execute, before any step that would put the default cursor back.
    std::function<void()> beforeStart;
    int Execute(bool) override {
        if (beforeStart) beforeStart();
        return 1;
    }
    void SetParams(const TParamText&) override {}
};

// The inner launch is refused with -1 and no message, and the outer one still finishes with its
// own result.
TEST_F(ProcessingRegistryTest, ALaunchUnderWayRefusesAnotherSilently) {
    EagerUnit outer;
    registry.Register<KindC>("Outer", [&] { return &outer; });
    FakeUnit& inner = Add(typeid(KindB), "Inner");
    int nested = 0;
    outer.beforeStart = [&] { nested = registry.Launch("Inner", 1, ""); };

    EXPECT_EQ(registry.Launch("Outer", 1, ""), 1);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(inner.modalShows, 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(HourglassShown());
}

// The selection dialog opening its details dialog: the outer window runs modally and launches.
TEST_F(ProcessingRegistryTest, AModalWindowMayLaunchAnotherFromInside) {
    // Unlike EagerUnit, this window has already put the default cursor back when it launches, so
    // the inner launch is allowed.
    FakeUnit& outer = Add(typeid(KindA), "Outer");
    FakeUnit& inner = Add(typeid(KindB), "Inner");
    inner.modalResult = 2;
    int nested = 0;
    outer.onShowModal = [&] {
        nested = registry.Launch("Inner", 1, "");
        return 1;
    };
    std::vector<bool> cursor;
    SetHourglassHook([&](bool shown) { cursor.push_back(shown); });

    EXPECT_EQ(registry.Launch("Outer", 1, ""), 1);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(inner.modalShows, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(HourglassShown());
    // Each launch: hourglass, default cursor as its window starts, default cursor once it returns.
    EXPECT_EQ(cursor, (std::vector<bool>{true, false, true, false, false, false}));
}

TEST_F(ProcessingRegistryTest, AnExceptionInsideTheWindowPropagatesWithTheCursorRestored) {
    ThrowingUnit unit;
    registry.Register<KindC>("Broken", [&] { return &unit; });
    std::vector<bool> cursor;
    SetHourglassHook([&](bool shown) { cursor.push_back(shown); });

    EXPECT_THROW(registry.Launch("Broken", 1, ""), std::runtime_error);
    EXPECT_FALSE(HourglassShown());
    // Only two changes: the launch puts the hourglass up and takes it down again as the exception
    // passes. The change at a window's start is absent because this unit never gets that far.
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}

TEST_F(ProcessingRegistryTest, AModalStartIsRefusedWhileOtherProcessingsAreOpen) {
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    std::vector<int> requests;
    // Request 10 asks the host whether other processings are open. Any answer but 0 would be the
    // host's objection; here it is 1.
    HostHooks().HostRequest = [&](int code, const std::string& text) {
        requests.push_back(code);
        EXPECT_EQ(text, "");
        return code == 10 ? 1 : 0;
    };

    EXPECT_EQ(registry.Launch("QvDataSenkaku", 1, ""), -1);
    // The host is asked once, and its answer stops the window before it is shown.
    EXPECT_EQ(requests, std::vector<int>{10});
    EXPECT_EQ(unit.modalShows, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "メニュー以外の処理が開いています。\r全ての処理を閉じてから処理を実行してください。");
    EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Yes);

    // Modeless windows do not ask.
    ui.messages.clear();
    requests.clear();
    EXPECT_EQ(registry.Launch("QvDataSenkaku", 0, ""), 1);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProcessingRegistryTest, AHostAnsweringZeroLetsTheModalWindowStart) {
    FakeUnit& unit = Add(typeid(KindA), "QvDataSenkaku");
    HostHooks().HostRequest = [](int, const std::string&) { return 0; };
    EXPECT_EQ(registry.Launch("QvDataSenkaku", 1, ""), 1);
    EXPECT_EQ(unit.modalShows, 1);
}

TEST_F(ProcessingRegistryTest, AFailedInitialisationNamesTheWindowAndRefuses) {
    // Execute is called directly, without the registry, to show that the refusal belongs to the
    // unit's base class and is the same for both modes.
    for (int mode : {1, 0}) {
        FakeUnit unit;
        unit.caption = "通信設定";
        unit.initialises = false;
        ui.messages.clear();
        EXPECT_EQ(unit.Execute(mode == 1), -1);
        EXPECT_EQ(unit.modalShows + unit.modelessShows, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Yes);
        EXPECT_EQ(ui.messages[0].text, "通信設定画面の初期化に失敗しました。\r処理を終了します。");
    }
}

// The main form's hooks reach the program's registry; the deferred launch of the data module goes
// the same way.
TEST_F(ProcessingRegistryTest, InstalledHooksLaunchThroughTheProgramsRegistry) {
    // Static because the program's registry outlives this test and its factory goes on returning
    // this unit. KindD is used nowhere else for the same reason.
    static FakeUnit unit;
    unit.modalResult = 2;
    ProcessingRegistry().Register<KindD>("RegistryHookTestUnit", [] { return &unit; });
    int verified = 0;
    // The verification hook hands its answer back through the reference, not as a return value.
    InstallHostHooks([&](const std::string&, const std::string&, int, int& result) {
        ++verified;
        result = 1;
    });

    EXPECT_EQ(CallLaunchProcessingHook("registryhooktestunit", 1, "A=1"), 2);
    EXPECT_EQ(unit.Given().Value("A"), "1");
    EXPECT_EQ(CallHostRequestHook(10, ""), 0);
    int result = 0;
    HostHooks().DataVerify("host", "/data", 1, result);
    EXPECT_EQ(verified, 1);

    ClearHostHooks();
    EXPECT_FALSE(HostHooks().LaunchProcessing);
    EXPECT_FALSE(HostHooks().HostRequest);
    EXPECT_FALSE(HostHooks().DataVerify);
    // The unit is still registered, but with the hooks cleared there is no way to it, so the call
    // gives -1.
    EXPECT_EQ(CallLaunchProcessingHook("RegistryHookTestUnit", 1, ""), -1);
}

}  // namespace
