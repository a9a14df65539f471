// Building a FRAMESET document into the frame tree, and the probe that tells a frameset
// document from a page. Neither touches a document: only the title, the base and the scripts
// of the source besides its framesets.
#include "html-engine/FrameView.h"
#include "html-engine/HtmlParser.h"
#include "platform/rtl/Streams.h"

namespace {

// The symbols of body content: a document that has one before any FRAMESET is a page.
bool IsBodySymbol(THtmlSymbol Sy)
{
    switch (Sy) {
    case BodySy:
    case PSy:
    case HeadingSy:
    case HRSy:
    case OLSy:
    case ULSy:
    case DirSy:
    case MenuSy:
    case DLSy:
    case AddressSy:
    case BlockQuoteSy:
    case PreSy:
    case ImageSy:
    case TableSy:
    case FormSy:
        return true;
    default:
        return false;
    }
}

TScriptEvent HandlerOf(const TSubFrameSet* Set)
{
    return Set->MasterSet ? Set->MasterSet->ScriptHandler() : TScriptEvent();
}

} // namespace

// One run of the frameset builder or probe over one source: the scanner's source and the
// state of the run, opened by Run and released at its end.
class THtmlParser::TFramesetBuild {
public:
    TFramesetBuild(THtmlParser& AParser, TSourceKind AKind, const std::string& AFileName, const void* ABuffer,
                   std::size_t ASize, TStream* AStream, TStrings* AStrings)
        : P(AParser), PS(AParser.PS), Kind(AKind), FileName(AFileName), Buffer(ABuffer), Size(ASize),
          Stream(AStream), Strings(AStrings)
    {
    }

    // Opens the source, prepares the scanner and runs Read(Found). A file's errors pass on;
    // those of the other sources end the run with what was found until then. False for a kind
    // that names no source.
    template <class TRead> bool Run(TRead Read);

    // The top of a document: its head, then every FRAMESET up to the first body content.
    void Top(TSubFrameSet* Frameset, bool& Found);
    // True when a FRAMESET comes before any body content.
    bool Probe();

private:
    void Open();
    // One FRAMESET (current) into Set; returns with its end tag (or the end of input) current.
    void Build(TSubFrameSet* Set);
    void SkipNoFrames();

    THtmlParser& P;
    TParseState& PS;
    const TSourceKind Kind;
    const std::string& FileName;
    const void* const Buffer;
    const std::size_t Size;
    TStream* const Stream;
    TStrings* const Strings;
};

template <class TRead> bool THtmlParser::TFramesetBuild::Run(TRead Read)
{
    if (Kind < TSourceKind::File || Kind > TSourceKind::Stream)
        return false;
    P.RefuseNestedParse(nullptr);
    struct TEnd {
        THtmlParser& Parser;
        ~TEnd()
        {
            Parser.CloseSource();
            Parser.PS.Attributes.Clear();
            Parser.PS.ScriptMode = false;
            Parser.PS.NestDepth = 0;
            Parser.PS.Parsing = false;
        }
    } End{P};
    PS.Parsing = true;
    PS.NestDepth = 0;
    PS.Title.clear();
    PS.Base.clear();
    PS.BaseTarget.clear();
    bool Found = false;
    if (Kind == TSourceKind::File) {
        Open();
        Read(Found);
        return Found;
    }
    try {
        Open();
        Read(Found);
    } catch (const std::exception&) {
    }
    return Found;
}

void THtmlParser::TFramesetBuild::Open()
{
    switch (Kind) {
    case TSourceKind::File:
        P.OpenSourceFile(FileName);
        break;
    case TSourceKind::Buffer:
        P.OpenSourceBuffer(Buffer, Size);
        break;
    case TSourceKind::Strings:
        P.OpenSourceStrings(Strings);
        break;
    default:
        if (Stream)
            Stream->SetPosition(0);
        P.OpenSourceStream(Stream);
        break;
    }
    P.ResetScanner();
}

void THtmlParser::TFramesetBuild::SkipNoFrames()
{
    do
        P.GetSymbol();
    while (PS.Sy != NoFramesEndSy && PS.Sy != EofSy);
}

void THtmlParser::TFramesetBuild::Build(TSubFrameSet* Set)
{
    Set->ReadDimensions(&PS.Attributes);
    P.GetSymbol();
    while (PS.Sy != FrameSetEndSy && PS.Sy != EofSy) {
        switch (PS.Sy) {
        case FrameSetSy: {
            TNestGuard Nest(PS.NestDepth);
            if (!Nest.Allowed)
                break;
            Build(Set->AppendFrameSet());
            break;
        }
        case FrameSy:
            Set->AppendFrame(&PS.Attributes, FileName, PS.Base);
            break;
        case NoFramesSy:
            SkipNoFrames();
            break;
        case ScriptSy:
            // Every frameset hands its scripts to the frame viewer's handler, nested ones too.
            P.ParseScript(Set, HandlerOf(Set));
            break;
        default:
            break;
        }
        P.GetSymbol();
    }
    Set->CloseFrameSet(PS.Title, PS.Base, PS.BaseTarget);
}

void THtmlParser::TFramesetBuild::Top(TSubFrameSet* Frameset, bool& Found)
{
    P.NextCh();
    P.GetSymbol();
    while (PS.Sy != EofSy && !IsBodySymbol(PS.Sy)) {
        switch (PS.Sy) {
        case TitleSy:
            P.ParseTitle();
            break;
        case BaseSy:
            P.ParseBase();
            break;
        case FrameSetSy:
            Found = true;
            // Leaves its end tag current, which the next pass skips.
            Build(Frameset);
            break;
        case NoFramesSy:
            SkipNoFrames();
            P.GetSymbol();
            break;
        case ScriptSy:
            P.ParseScript(Frameset, HandlerOf(Frameset));
            P.GetSymbol();
            break;
        default:
            P.GetSymbol();
            break;
        }
    }
}

bool THtmlParser::TFramesetBuild::Probe()
{
    P.NextCh();
    P.GetSymbol();
    for (;;) {
        if (PS.Sy == EofSy || IsBodySymbol(PS.Sy))
            return false;
        if (PS.Sy == FrameSetSy)
            return true;
        if (PS.Sy == ScriptSy)
            P.ParseScript(nullptr, TScriptEvent());
        P.GetSymbol();
    }
}

bool THtmlParser::FramesetParse(TSubFrameSet* Frameset, TSourceKind Kind, const std::string& FileName,
                                const void* Buffer, std::size_t Size, TStream* Stream, TStrings* Strings)
{
    if (!Frameset)
        return false;
    TFramesetBuild Build(*this, Kind, FileName, Buffer, Size, Stream, Strings);
    return Build.Run([&](bool& Found) { Build.Top(Frameset, Found); });
}

bool THtmlParser::IsFramesetDocument(TSourceKind Kind, const std::string& FileName, TStrings* Strings,
                                     const void* Buffer, std::size_t Size, TStream* Stream)
{
    TFramesetBuild Build(*this, Kind, FileName, Buffer, Size, Stream, Strings);
    return Build.Run([&](bool& Found) { Found = Build.Probe(); });
}
