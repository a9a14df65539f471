// The script editor's about box with injected system figures: the platform and processor read
// once when it is made, the memory at every showing, and its two buttons; the Help menu's web links.
#include "apps/script-editor/Main.h"
#include "apps/script-editor/WendleStartup.h"
#include "apps/script-editor/about.h"
#include "platform/app/SysInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/ModalTesting.h"
#include "platform/testing/SysInfoTesting.h"
#include "platform/testing/TestSupport.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// DWORDLONG keeps products such as 3 * GB and 1234567 * KB from overflowing 32-bit arithmetic.
constexpr DWORDLONG KB = 1024;
constexpr DWORDLONG GB = 1024 * 1024 * 1024;

class WendleAbout : public ::testing::Test {
protected:
    // The override is installed before RunUnitStartups and CreateProgramForms, so the about box
    // made at start-up reads these figures.
    WendleAbout()
    {
        SetProgramName("wendle");
        MakeTempDir("about");
        TSystemQueryOverride O;
        O.PlatformId = VER_PLATFORM_WIN32_NT;
        O.ProcessorType = 4000;
        O.AvailPhys = 3 * GB;
        O.AvailPageFile = 2 * GB;
        O.MemoryLoad = 37;
        SetSystemQueryOverride(&O);
        RunUnitStartups();
        CreateProgramForms();
        MainForm->Show();
        ProcessMessages();
    }
    // Clears the injected figures when the test ends, so they do not carry into later tests.
    ~WendleAbout() override { SetSystemQueryOverride(nullptr); }

    // With no steps given, the box is expected to be hidden again once RunModalSteps returns.
    static void ShowAndClose(TCustomForm* Box)
    {
        RunModalSteps([Box] { Box->ShowModal(); }, {});
        EXPECT_FALSE(Box->Visible());
    }

    TAppTest Fixture;
};

TEST_F(WendleAbout, FiguresFromInjectedValues)
{
    // Made at start-up: only the platform's name shows, and the processor's number follows its
    // text without a blank.
    EXPECT_EQ(aboutbox->Label3->Caption(), "Windows NT");
    EXPECT_EQ(aboutbox->Label4->Caption(), "Unknown Processor4000");
    // The memory label stays empty until the box is first shown, because memory is read at each
    // showing.
    EXPECT_EQ(aboutbox->Label7->Caption(), "");

    bool Modal = false;
    auto* Item = dynamic_cast<TMenuItem*>(MainForm->FindComponent("HelpAboutItem"));
    ASSERT_NE(Item, nullptr);
    // The step runs inside the modal loop, so it sees the box both visible and in its modal state.
    RunModalSteps([Item] { Item->Click(); },
                  {[&] { Modal = aboutbox->Visible() && aboutbox->FormState.Contains(fsModal); }});
    EXPECT_TRUE(Modal);
    // 5 GB free: more than 32 bits can hold.
    EXPECT_EQ(aboutbox->Label7->Caption(), "5,242,880KB Free");
    EXPECT_EQ(aboutbox->Label8->Caption(), "37% Load");
}

TEST_F(WendleAbout, EachPlatformAndProcessorName)
{
    struct TCase {
        DWORD Platform, Processor;
        const char *Label3, *Label4;
    } Cases[] = {
        {0, 386, "Win32s", "80386"},
        {1, 486, "Windows 95", "80486"},
        {2, 586, "Windows NT", "Pentium"},
        {2, 686, "Windows NT", "Unknown Processor686"},
        // Beyond the three-entry table.
        {3, 586, "Unknown Platform3", "Pentium"},
        {1000, 586, "Unknown Platform1000", "Pentium"},
    };
    // Each case makes a fresh box after setting the override, because platform and processor are
    // read only when a box is created.
    for (const TCase& C : Cases) {
        TSystemQueryOverride O;
        O.PlatformId = C.Platform;
        O.ProcessorType = C.Processor;
        SetSystemQueryOverride(&O);
        auto* Box = CreateNewForm<Taboutbox>(Application);
        EXPECT_EQ(Box->Label3->Caption(), C.Label3);
        EXPECT_EQ(Box->Label4->Caption(), C.Label4);
    }
}

TEST_F(WendleAbout, MemoryIsReadAgainAtEveryShowingThePlatformOnlyOnce)
{
    ShowAndClose(aboutbox);
    EXPECT_EQ(aboutbox->Label8->Caption(), "37% Load");

    TSystemQueryOverride O;
    O.PlatformId = VER_PLATFORM_WIN32s;
    O.ProcessorType = PROCESSOR_INTEL_386;
    O.AvailPhys = 1234567 * KB;
    // With the page file at zero, the free figure is the physical memory alone: 1,234,567 KB.
    O.AvailPageFile = 0;
    O.MemoryLoad = 9;
    SetSystemQueryOverride(&O);
    ShowAndClose(aboutbox);
    EXPECT_EQ(aboutbox->Label7->Caption(), "1,234,567KB Free");
    EXPECT_EQ(aboutbox->Label8->Caption(), "9% Load");
    // Platform and processor still show the start-up values despite the new override, since they
    // are not read again at showing.
    EXPECT_EQ(aboutbox->Label3->Caption(), "Windows NT");
    EXPECT_EQ(aboutbox->Label4->Caption(), "Unknown Processor4000");
}

TEST_F(WendleAbout, ButtonsVisitTheHomePageAndClose)
{
    EXPECT_EQ(aboutbox->Caption(), "About Orvane Wendle");
    EXPECT_EQ(aboutbox->BorderStyle(), bsDialog);
    EXPECT_EQ(aboutbox->BorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_EQ(aboutbox->Button1->Caption(), "&OK");
    EXPECT_EQ(aboutbox->Button2->Caption(), "Visit Orvane Online");
    auto CaptionOf = [](const char* Name) {
        auto* L = dynamic_cast<TLabel*>(aboutbox->FindComponent(Name));
        return L ? L->Caption() : std::string("<none>");
    };
    EXPECT_EQ(CaptionOf("Label1"), "Memory:");
    EXPECT_EQ(CaptionOf("Label2"), "Memory Load:");

    // Button2 runs first and opens the home page while the box stays modal. Button1 then closes
    // it. A return value of 2 means both steps ran.
    const int Ran =
        RunModalSteps([] { aboutbox->ShowModal(); }, {[] { ClickControl(aboutbox->Button2, 10, 10); },
                                                      [] { ClickControl(aboutbox->Button1, 10, 10); }});
    EXPECT_EQ(Ran, 2);
    EXPECT_FALSE(aboutbox->Visible());
    // Only Button2 reaches the desktop; closing with OK records no system call.
    ASSERT_EQ(Fixture.Recorder.Calls().size(), 1u);
    const TSystemCall& Call = Fixture.Recorder.Calls()[0];
    EXPECT_EQ(Call.Kind, TSystemCall::ShellExecute);
    EXPECT_EQ(Call.Operation, "open");
    EXPECT_EQ(Call.File, WendleHomePage);
    EXPECT_EQ(Call.Parameters, "");
    EXPECT_EQ(Call.ShowCmd, SW_SHOWNORMAL);
}

TEST_F(WendleAbout, HelpMenuLinksOpenTheirPagesThroughTheDesktop)
{
    // Returns null when the name is missing or does not belong to a menu item.
    auto ItemOf = [](const char* Name) { return dynamic_cast<TMenuItem*>(MainForm->FindComponent(Name)); };
    // The submenu holds the two sites.
    TMenuItem* Sites = ItemOf("JavaScriptontheInternet1");
    ASSERT_NE(Sites, nullptr);
    ASSERT_EQ(Sites->Count(), 2);
    EXPECT_EQ(Sites->Items(0), ItemOf("ScriptwellLibrary1"));
    EXPECT_EQ(Sites->Items(1), ItemOf("TidelineScriptExchange1"));

    struct TCase {
        const char* Item;
        const char* Caption;
        const char* Address;
    } const Cases[] = {
        {"GettheLatestVersionofNetscapeNavigator1", "Get the Latest Version of Netscape Navigator...",
         TMainForm::NavigatorPage},
        {"GettheLatestVersionofInternetExplorer1", "Get the Latest Version of Internet Explorer...",
         TMainForm::ExplorerPage},
        {"ScriptwellLibrary1", "Scriptwell JavaScript Library...", TMainForm::ScriptwellPage},
        {"TidelineScriptExchange1", "Tideline Script Exchange...", TMainForm::TidelinePage},
        // The same page as the about box's button.
        {"WendleHomepage1", "Wendle Homepage...", WendleHomePage},
    };
    std::vector<std::string> Addresses;
    for (const TCase& C : Cases) {
        TMenuItem* Item = ItemOf(C.Item);
        ASSERT_NE(Item, nullptr) << C.Item;
        EXPECT_EQ(Item->Caption(), C.Caption);
        // Recorded before each click, so every item is checked to add exactly one call.
        const std::size_t Before = Fixture.Recorder.Calls().size();
        Item->Click();
        ProcessMessages();
        ASSERT_EQ(Fixture.Recorder.Calls().size(), Before + 1) << C.Item;
        const TSystemCall& Call = Fixture.Recorder.Calls().back();
        EXPECT_EQ(Call.Kind, TSystemCall::ShellExecute);
        EXPECT_EQ(Call.Operation, "open");
        EXPECT_EQ(Call.File, C.Address) << C.Item;
        EXPECT_EQ(Call.Parameters, "");
        EXPECT_EQ(Call.Directory, "");
        EXPECT_EQ(Call.ShowCmd, SW_SHOWNORMAL);
        // rfind with position 0 matches only at the start, so this checks the address's prefix.
        EXPECT_EQ(std::string(C.Address).rfind("http://", 0), 0u) << C.Address;
        Addresses.push_back(C.Address);
    }
    // Each item its own page, the homepage apart.
    std::sort(Addresses.begin(), Addresses.end());
    // After sorting, unique returns the end only when no two neighbours match, so all five
    // addresses differ.
    EXPECT_EQ(std::unique(Addresses.begin(), Addresses.end()), Addresses.end());
}

} // namespace
