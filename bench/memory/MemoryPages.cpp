// Shows pages in an HTML view on an off-screen form, as a reader would: each page is loaded,
// painted and scrolled through from top to bottom a view at a time. Then, with --idle, the last
// page is left on show for that many seconds with the message loop running (animations go on).
//     memory_pages [--size WIDTHxHEIGHT] [--idle SECONDS] PAGE_OR_FOLDER...
// A folder stands for every .html and .htm file below it, in name order. Prints one line:
//     pages=N seconds=S peak_mib=M [idle_cpu_percent=P]
// with the process's peak resident memory: run it once for each figure wanted.
#include "html-engine/HtmlImageUtil.h"
#include "html-engine/HtmlViewCtl.h"
#include "platform/app/AppMain.h"
#include "platform/app/Application.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A view never scrolls more than this many times through one page: some manuals have pages
// hundreds of screens long, and the figure is about what a page costs, not how long it is.
constexpr int MaxScreensAPage = 200;

struct TOptions {
    int Width = 800, Height = 600;
    double IdleSeconds = 0;
    std::vector<std::string> Pages;
};

bool IsPage(const fs::path& P)
{
    const std::string Ext = LowerCase(P.extension().string());
    return Ext == ".html" || Ext == ".htm";
}

bool ReadOptions(int argc, char** argv, TOptions& O)
{
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        if (A == "--size" && I + 1 < argc) {
            if (std::sscanf(argv[++I], "%dx%d", &O.Width, &O.Height) != 2 || O.Width < 40 || O.Height < 40)
                return false;
        } else if (A == "--idle" && I + 1 < argc) {
            O.IdleSeconds = std::atof(argv[++I]);
        } else if (fs::is_directory(A)) {
            std::vector<std::string> Found;
            for (const auto& E : fs::recursive_directory_iterator(A))
                if (E.is_regular_file() && IsPage(E.path()))
                    Found.push_back(E.path().string());
            std::sort(Found.begin(), Found.end());
            O.Pages.insert(O.Pages.end(), Found.begin(), Found.end());
        } else if (fs::is_regular_file(A)) {
            O.Pages.push_back(A);
        } else {
            std::fprintf(stderr, "memory_pages: no such page or folder: %s\n", A.c_str());
            return false;
        }
    }
    return !O.Pages.empty();
}

double CpuSeconds()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + double(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

long PeakKib()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_maxrss;
}

// Runs the message loop for Seconds, as a program waiting for its user does.
void Idle(double Seconds)
{
    bool Done = false;
    TTimer Stop(nullptr);
    Stop.SetInterval(unsigned(Seconds * 1000));
    Stop.OnTimer = [&Done](TObject*) { Done = true; };
    Stop.SetEnabled(true);
    while (!Done && !Application->Terminated())
        Application->HandleMessage();
}

int Run(const TOptions& O)
{
    HtmlImageInit();
    auto* Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, O.Width, O.Height);
    auto* Viewer = new THTMLViewer(Form);
    Viewer->SetParent(Form);
    Viewer->SetAlign(alClient);
    Viewer->SetDefBackground(clWhite);
    Viewer->SetViewImages(true);
    Form->Show();
    Application->ProcessMessages();
    const auto Start = std::chrono::steady_clock::now();
    int Shown = 0;
    for (const std::string& Page : O.Pages) {
        try {
            Viewer->LoadFromFile(ExpandFileName(Page));
        } catch (const Exception& E) {
            std::fprintf(stderr, "%s: %s\n", Page.c_str(), E.Message().c_str());
            continue;
        }
        ++Shown;
        Application->ProcessMessages();
        const int Step = std::max(1, Viewer->Height() - 40);
        for (int Y = Step, N = 0; Y < Viewer->DocHeight() && N < MaxScreensAPage; Y += Step, ++N) {
            Viewer->ScrollTo(Y);
            Application->ProcessMessages();
        }
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("pages=%d seconds=%.2f", Shown, Seconds);
    if (O.IdleSeconds > 0) {
        Viewer->ScrollTo(0);
        Application->ProcessMessages();
        const double Before = CpuSeconds();
        Idle(O.IdleSeconds);
        std::printf(" idle_cpu_percent=%.1f", (CpuSeconds() - Before) * 100 / O.IdleSeconds);
    }
    std::printf(" peak_mib=%.0f\n", double(PeakKib()) / 1024);
    Form->BeforeDestruction();
    delete Form;
    return Shown == int(O.Pages.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions O;
    if (!ReadOptions(argc, argv, O)) {
        std::fprintf(stderr, "usage: %s [--size WIDTHxHEIGHT] [--idle SECONDS] PAGE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return RunProgram(argc, argv, [&O] { return Run(O); });
}
