// The document builder of the HTML parser: the body loop, the tags every block takes (text,
// style, fonts, paragraphs, images, controls), lists, CENTER and DIV, and the entry points that
// run a parse. The readers of single elements with content are in HtmlElementBuild.cpp, tables
// in HtmlTableBuild.cpp, framesets in HtmlFrameBuild.cpp.
#include "html-engine/HtmlParser.h"

#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlModel.h"
#include "html-engine/HtmlSections.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <climits>

bool THtmlParser::IsTextSymbol() const
{
    // A ">" in running text is shown as text, as it is inside PRE.
    return PS.Sy == TextSy || (PS.Sy == OtherCharSy && PS.TokenText == ">");
}

namespace {

constexpr int FontSizes[7] = {8, 10, 12, 14, 18, 24, 36};

bool IsListEnd(THtmlSymbol Sy)
{
    switch (Sy) {
    case OLEndSy:
    case ULEndSy:
    case DirEndSy:
    case MenuEndSy:
    case DLEndSy:
    case BlockQuoteEndSy:
        return true;
    default:
        return false;
    }
}

bool IsListStart(THtmlSymbol Sy)
{
    return Sy == OLSy || Sy == ULSy || Sy == DirSy || Sy == MenuSy || Sy == DLSy;
}

// The symbols ParseCommonTag handles (TABLE included).
constexpr THtmlSymbol CommonSymbols[] = {
    PSy,        PEndSy,        BSy,          BEndSy,      StrongSy, StrongEndSy, ISy,       IEndSy,
    EmSy,       EmEndSy,       CiteSy,       CiteEndSy,   VarSy,    VarEndSy,    USy,       UEndSy,
    SSy,        SEndSy,        StrikeSy,     StrikeEndSy, SubSy,    SubEndSy,    SupSy,     SupEndSy,
    BRSy,       HeadingSy,     HeadingEndSy, TTSy,        CodeSy,   KbdSy,       SampSy,    TTEndSy,
    CodeEndSy,  KbdEndSy,      SampEndSy,    FontEndSy,   BigEndSy, SmallEndSy,  AddressSy, AddressEndSy,
    PreSy,      ImageSy,       ASy,          AEndSy,      TextSy,   TableSy,     InputSy,   SelectSy,
    TextAreaSy, TextAreaEndSy, FormSy,       FormEndSy,   FontSy,   BaseFontSy,  BigSy,     SmallSy,
    MapSy,      PageSy,        ScriptSy,
};

constexpr std::array<bool, 256> MakeCommonSet()
{
    std::array<bool, 256> In{};
    for (THtmlSymbol S : CommonSymbols)
        In[S] = true;
    return In;
}
constexpr std::array<bool, 256> CommonSet = MakeCommonSet();

} // namespace

bool THtmlParser::IsCommonSymbol(THtmlSymbol Sy) const
{
    return CommonSet[Sy] || (Sy == OtherCharSy && IsTextSymbol());
}

// Style flag changes of B, I, U, S and their kin (also inside PRE); false for other symbols.
bool THtmlParser::ApplyStyleSymbol(THtmlSymbol Sy)
{
    int& F = PS.FontStyleFlags;
    switch (Sy) {
    case BSy:
    case StrongSy:
        F |= 1;
        return true;
    case BEndSy:
    case StrongEndSy:
        F &= ~1;
        return true;
    case ISy:
    case EmSy:
    case CiteSy:
    case VarSy:
        F |= 2;
        return true;
    case IEndSy:
    case EmEndSy:
    case CiteEndSy:
    case VarEndSy:
        F &= ~2;
        return true;
    case USy:
        F |= 4;
        return true;
    case UEndSy:
        F &= ~4;
        return true;
    case SSy:
    case StrikeSy:
        F |= 8;
        return true;
    case SEndSy:
    case StrikeEndSy:
        F &= ~8;
        return true;
    default:
        return false;
    }
}

void THtmlParser::FontChange()
{
    if (PS.CurrentSection)
        PS.CurrentSection->SwitchFont(PS.Document, TopFont(), &PS);
}

void THtmlParser::EnsureSection(int Level)
{
    if (!PS.CurrentSection)
        NewSection(Level, PS.CurrentAlign);
}

void THtmlParser::SetFixedFont(TMyFont* F)
{
    F->SetName(PS.Document->PreFontName);
    F->SetNormalSize(PS.Document, 10);
    F->Fixed = true;
}

// ---------------------------------------------------------------------------------------------
// Common steps

TMyFont* THtmlParser::TopFont()
{
    return PS.FontStack.ItemAs<TMyFont>(PS.FontStack.Count() - 1);
}

bool THtmlParser::PushFont()
{
    if (PS.FontStack.Count() >= MaxFontStack)
        return false;
    auto* F = new TMyFont;
    F->Assign(TopFont());
    PS.FontStack.Add(F);
    return true;
}

void THtmlParser::PopFont()
{
    if (PS.FontStack.Count() > 1)
        PS.FontStack.Delete(PS.FontStack.Count() - 1);
}

void THtmlParser::PopFontsTo(int Depth)
{
    while (PS.FontStack.Count() > std::max(Depth, 1))
        PopFont();
}

void THtmlParser::AddSection()
{
    if (!PS.CurrentSection)
        return;
    TSection* S = PS.CurrentSection;
    PS.CurrentSection = nullptr;
    if (PS.CurrentCell) {
        PS.CurrentCell->Add(S);
    } else {
        if (PS.Document)
            PS.Document->ForgetBlock(S);
        delete S;
    }
}

void THtmlParser::NewSection(int Level, TJustify Justify)
{
    AddSection();
    PS.CurrentSection = new TSection(Level, Justify, &PS.LinkTarget, TopFont(), &PS);
}

void THtmlParser::EndLink()
{
    if (PS.LinkOpen) {
        PS.LinkTarget.Clear();
        PS.LinkOpen = false;
        if (PS.LinkFontPushed)
            PopFont();
        PS.LinkFontPushed = false;
    }
    if (PS.CurrentSection)
        PS.CurrentSection->SwitchLink(false, PS.Document, TopFont(), nullptr, &PS);
}

TJustify THtmlParser::ParagraphAlign(TJustify Default)
{
    if (PS.Sy == PEndSy)
        return Default;
    const TJustify Align = JustifyOf(PS.Attributes);
    return Align == TJustify::None ? Default : Align;
}

void THtmlParser::ForgetCellBlocks(TCell* Cell)
{
    if (!Cell || !PS.Document)
        return;
    for (int I = 0; I < Cell->Count(); ++I)
        PS.Document->ForgetBlock(Cell->Block(I));
}

// P and /P (current), and every P or /P right after it: one paragraph space and a new section
// aligned as the last of them says.
void THtmlParser::ParseParagraphs(int Level)
{
    AddSection();
    PS.CurrentCell->Add(new TParagraphSpace);
    SkipWhite();
    TJustify Align = ParagraphAlign(PS.CurrentAlign);
    GetSymbol();
    while (PS.Sy == PSy || PS.Sy == PEndSy) {
        Align = ParagraphAlign(PS.CurrentAlign);
        SkipWhite();
        GetSymbol();
    }
    NewSection(Level, Align);
}

// BR: the section ends and a new one of the same alignment starts, clear of floats as CLEAR says.
void THtmlParser::ParseLineBreak(int Level)
{
    const TJustify Align = PS.CurrentSection ? PS.CurrentSection->FinishSection() : PS.CurrentAlign;
    AddSection();
    NewSection(Level, Align);
    PS.CurrentSection->SetClear(&PS.Attributes);
    GetSymbol();
}

// The tags that change the font and nothing else: SUB, SUP, TT, CODE, KBD, SAMP, FONT,
// BASEFONT, BIG, SMALL and the ends of these. False for any other symbol.
bool THtmlParser::ParseFontTag(THtmlSymbol Sy)
{
    switch (Sy) {
    case SubSy:
    case SupSy:
    case SubEndSy:
    case SupEndSy:
        PS.ScriptShift = Sy == SubSy   ? TScriptShift::Subscript
                         : Sy == SupSy ? TScriptShift::Superscript
                                       : TScriptShift::Normal;
        FontChange();
        break;
    case TTSy:
    case CodeSy:
    case KbdSy:
    case SampSy:
        if (PushFont()) {
            SetFixedFont(TopFont());
            FontChange();
        }
        break;
    case TTEndSy:
    case CodeEndSy:
    case KbdEndSy:
    case SampEndSy:
    case FontEndSy:
    case BigEndSy:
    case SmallEndSy:
        PopFont();
        FontChange();
        break;
    case FontSy:
    case BaseFontSy:
        if (ParseFont(Sy, FontSizes))
            FontChange();
        break;
    case BigSy:
    case SmallSy:
        if (ParseBigSmall(Sy, FontSizes))
            FontChange();
        break;
    default:
        return false;
    }
    GetSymbol();
    return true;
}

void THtmlParser::ParseCommonTag(int Level)
{
    const THtmlSymbol Sy = PS.Sy;
    if (ApplyStyleSymbol(Sy)) {
        FontChange();
        GetSymbol();
        return;
    }
    if (ParseFontTag(Sy))
        return;
    switch (Sy) {
    case PSy:
    case PEndSy:
        ParseParagraphs(Level);
        break;
    case BRSy:
        ParseLineBreak(Level);
        break;
    case HeadingSy:
        if (PS.FontStack.Count() < MaxFontStack) {
            AddSection();
            PS.FontStack.Add(HeadingFont());
            PS.CurrentCell->Add(new THeadingSpace(PS.HeadingLevel));
            NewSection(Level, ParagraphAlign(PS.CurrentAlign));
        }
        GetSymbol();
        break;
    case HeadingEndSy:
        if (PS.FontStack.Count() > 1) {
            AddSection();
            PS.CurrentCell->Add(new THeadingSpace(PS.HeadingLevel));
            PopFont();
        }
        GetSymbol();
        break;
    case AddressSy:
        AddSection();
        if (PushFont()) {
            TMyFont* F = TopFont();
            F->SetStyle(F->Style() + fsItalic);
        }
        NewSection(Level, PS.CurrentAlign);
        GetSymbol();
        break;
    case AddressEndSy:
        AddSection();
        PopFont();
        GetSymbol();
        break;
    case PreSy:
        ParsePre(Level);
        break;
    case ImageSy:
        EnsureSection(Level);
        PS.CurrentSection->InsertImage(&PS.Attributes, PS.CurrentCell);
        GetSymbol();
        break;
    case ASy:
        ParseAnchor(Level);
        GetSymbol();
        break;
    case AEndSy:
        EndLink();
        GetSymbol();
        break;
    case TextSy:
    case OtherCharSy:
        EnsureSection(Level);
        PS.CurrentSection->AddText(PS.TokenText);
        GetSymbol();
        break;
    case TableSy: {
        TNestGuard Nest(PS.NestDepth);
        if (Nest.Allowed)
            ParseTable(Level);
        else
            GetSymbol();
        break;
    }
    case InputSy:
    case SelectSy:
    case TextAreaSy:
        ParseFormControl(Level);
        GetSymbol();
        break;
    case TextAreaEndSy:
        GetSymbol();
        break;
    case FormSy:
        PS.CurrentForm = new ThtmlForm(PS.Document, &PS.Attributes);
        GetSymbol();
        break;
    case FormEndSy:
        PS.CurrentForm = nullptr;
        GetSymbol();
        break;
    case MapSy:
        ParseMap(true);
        break;
    case PageSy:
        AddSection();
        PS.CurrentCell->Add(new TPage);
        GetSymbol();
        break;
    case ScriptSy:
        ParseScript(PS.Document, PS.Document->OnScript);
        GetSymbol();
        break;
    default:
        GetSymbol();
        break;
    }
}

// A list or BLOCKQUOTE, its opening tag current. Returns with its end tag current (the caller
// consumes it), at the end of input, or with a stop symbol current, which the caller must see.
void THtmlParser::ParseLists(int Level, THtmlSymbol Opening, const TSymbolSet& StopSet)
{
    const bool Ordered = Opening == OLSy;
    int Number = 1;
    char NumType = '1';
    bool Plain = false;
    TAttribute* A = nullptr;
    if (Ordered) {
        if (PS.Attributes.Find(TypeSy, A) && !A->Text.empty())
            NumType = A->Text[0];
        // A START below 1 or not a number numbers the whole list in decimal from 1.
        if (PS.Attributes.Find(StartSy, A)) {
            if (A->Value >= 1)
                Number = A->Value;
            else
                NumType = '1';
        }
    } else if (Opening == ULSy) {
        Plain = PS.Attributes.Find(PlainSy, A);
    }
    AddSection();
    GetSymbol();
    if (IsListEnd(PS.Sy))
        return;
    int E = Level;
    for (;;) {
        const THtmlSymbol Sy = PS.Sy;
        if (Sy == EofSy || IsListEnd(Sy))
            break;
        if (Sy == TableSy) {
            if (PS.CurrentSection)
                PS.CurrentSection->FinishSection();
            ParseCommonTag(E);
        } else if (IsCommonSymbol(Sy)) {
            ParseCommonTag(E);
        } else if (Sy == HRSy) {
            ParseHorzLine();
        } else if (IsListStart(Sy) || Sy == BlockQuoteSy) {
            ParseNestedList(Level + 1, StopSet);
        } else if (Sy == LISy) {
            AddSection();
            if (Ordered) {
                PS.CurrentSection = new TOListItem(Level, &PS.LinkTarget, TopFont(), NumType, Number, &PS);
                Number = Number < INT_MAX ? Number + 1 : Number;
            } else {
                auto* Item = new TUListItem(Level, &PS.LinkTarget, TopFont(), &PS);
                Item->Plain = Plain;
                PS.CurrentSection = Item;
            }
            SkipWhite();
            GetSymbol();
            if (PS.Sy == PSy)
                GetSymbol();
            E = Level;
        } else if (Sy == DDSy || Sy == DTSy) {
            AddSection();
            E = Sy == DDSy ? Level : Level - 1;
            PS.CurrentSection = new TDListItem(E, &PS.LinkTarget, TopFont(), &PS);
            GetSymbol();
        } else if (StopSet.test(Sy)) {
            return;
        } else {
            GetSymbol();
        }
    }
    AddSection();
}

// A list or BLOCKQUOTE (current) inside a block or another list, at Level; its end tag is
// consumed. Nested past the limit, its tag is passed over.
void THtmlParser::ParseNestedList(int Level, const TSymbolSet& StopSet)
{
    AddSection();
    TNestGuard Nest(PS.NestDepth);
    if (!Nest.Allowed) {
        GetSymbol();
        return;
    }
    ParseLists(Level, PS.Sy, StopSet);
    if (IsListEnd(PS.Sy))
        GetSymbol();
}

// HR (current): a rule as a block of its own.
void THtmlParser::ParseHorzLine()
{
    AddSection();
    PS.CurrentCell->Add(new THorzLine(&PS.Attributes));
    GetSymbol();
}

// BODY: sets the document's colours while nothing has been built yet.
void THtmlParser::ParseBodyTag()
{
    if (PS.CurrentCell->Count() != 0) {
        GetSymbol();
        return;
    }
    TSection* Old = PS.CurrentSection;
    PS.CurrentSection = nullptr;
    for (int I = 0; I < PS.Attributes.Count(); ++I) {
        TAttribute* A = PS.Attributes.Attr(I);
        std::int32_t Color = 0;
        switch (A->Which) {
        case TextSy:
            if (ColorFromString(A->Text, Color)) {
                TopFont()->SetColor(Color | clPaletteRelative);
                PS.Document->FontColor = Color | clPaletteRelative;
            }
            break;
        case LinkSy:
            if (ColorFromString(A->Text, Color))
                PS.Document->HotSpotColor = Color | clPaletteRelative;
            break;
        case BGColorSy:
            if (ColorFromString(A->Text, Color))
                PS.Document->SetBackground(Color | clPaletteRelative);
            break;
        case BackgroundSy:
            PS.Document->SetBackgroundImageName(A->Text);
            break;
        default:
            break;
        }
    }
    PS.CurrentSection = new TSection(0, PS.CurrentAlign, nullptr, PS.FontStack.ItemAs<TMyFont>(0), &PS);
    if (Old) {
        // Anchors written before BODY now lead to the top of the body, not to a freed block.
        if (PS.NameList)
            for (int I = 0; I < PS.NameList->Count(); ++I)
                if (PS.NameList->Objects(I) == Old)
                    PS.NameList->SetObjects(I, PS.CurrentSection);
        PS.Document->ForgetBlock(Old);
        delete Old;
    }
    GetSymbol();
}

// CENTER or DIV, current: a block of its own alignment.
void THtmlParser::ParseCenterDiv(const TSymbolSet& StopSet)
{
    TNestGuard Nest(PS.NestDepth);
    if (!Nest.Allowed) {
        GetSymbol();
        return;
    }
    AddSection();
    const TJustify Saved = PS.CurrentAlign;
    if (PS.Sy == CenterSy)
        PS.CurrentAlign = TJustify::Centre;
    else
        PS.CurrentAlign = ParagraphAlign(PS.CurrentAlign);
    NewSection(0, PS.CurrentAlign);
    GetSymbol();
    TSymbolSet Inner = StopSet;
    Inner.set(CenterEndSy);
    Inner.set(DivEndSy);
    ParseBody(Inner);
    AddSection();
    PS.CurrentAlign = Saved;
    NewSection(0, PS.CurrentAlign);
    // Only its own end is consumed: a stop symbol of an enclosing block stays for it.
    if (PS.Sy == CenterEndSy || PS.Sy == DivEndSy)
        GetSymbol();
}

void THtmlParser::ParseBody(const TSymbolSet& StopSet)
{
    while (PS.Sy != EofSy && PS.Sy != BodyEndSy) {
        const THtmlSymbol Sy = PS.Sy;
        switch (Sy) {
        case TitleSy:
            ParseTitle();
            break;
        case BodySy:
            ParseBodyTag();
            break;
        case HRSy:
            ParseHorzLine();
            break;
        case BaseSy:
            ParseBase();
            break;
        case OLSy:
        case ULSy:
        case DirSy:
        case MenuSy:
        case DLSy:
        case BlockQuoteSy:
            ParseNestedList(1, StopSet);
            break;
        case CenterSy:
        case DivSy:
            ParseCenterDiv(StopSet);
            break;
        default:
            if (IsCommonSymbol(Sy))
                ParseCommonTag(0);
            else if (StopSet.test(Sy))
                return;
            else
                GetSymbol();
            break;
        }
    }
    if (PS.Sy == BodyEndSy)
        GetSymbol();
}

// ---------------------------------------------------------------------------------------------
// Entry points

// What a parse leaves open is dropped: the fonts (the bottom one too), the link, the style
// additions, the form and the count of nested blocks.
void THtmlParser::CloseOpenElements()
{
    PS.FontStack.Clear();
    PS.LinkTarget.Clear();
    PS.LinkOpen = false;
    PS.LinkFontPushed = false;
    PS.FontStyleFlags = 0;
    PS.ScriptShift = TScriptShift::Normal;
    PS.CurrentForm = nullptr;
    PS.NestDepth = 0;
}

void THtmlParser::InitParse(TSectionList* Document, TStringList* NameList)
{
    ResetScanner();
    PS.Document = Document;
    PS.NameList = NameList;
    Document->NameList = NameList;
    Document->Parsing = true;
    PS.CurrentCell = Document;
    CloseOpenElements();
    auto* Bottom = new TMyFont;
    Bottom->SetName(Document->FontName);
    Bottom->SetColor(Document->FontColor);
    Bottom->SetNormalSize(Document, 12);
    PS.FontStack.Add(Bottom);
    PS.BaseFontStep = 3;
    PS.Title.clear();
    PS.Base.clear();
    PS.BaseTarget.clear();
    PS.CurrentAlign = TJustify::Left;
    PS.CurrentSection = new TSection(0, TJustify::Left, nullptr, Bottom, &PS);
    PS.Parsing = true;
}

void THtmlParser::FinishParse()
{
    PS.Attributes.Clear();
    if (!PS.CurrentCell)
        PS.CurrentCell = PS.Document;
    AddSection();
    CloseOpenElements();
    PS.ScriptMode = false;
    PS.PreFormatted = false;
    PS.CurrentCell = nullptr;
    PS.Document->Parsing = false;
    PS.Document = nullptr;
    PS.NameList = nullptr;
    PS.Parsing = false;
}

// A parser holds one parse, and a document takes blocks from one parse: a SCRIPT handler that
// starts either again would pull the ground from under the parse that called it.
void THtmlParser::RefuseNestedParse(const TSectionList* Document) const
{
    if (PS.Parsing || (Document && Document->Parsing))
        throw EParseError("Cannot start a parse while another one is running");
}

// Opens the source (Open), then builds the document from it.
template <class TOpen>
void THtmlParser::RunParse(TSectionList* Document, TStringList* NameList, bool PlainText, TOpen Open)
{
    RefuseNestedParse(Document);
    struct TSourceGuard {
        THtmlParser& Parser;
        ~TSourceGuard() { Parser.CloseSource(); }
    } Guard{*this};
    Open();
    InitParse(Document, NameList);
    try {
        // In plain text "<!" is text like any other character.
        PS.ScriptMode = PlainText;
        NextCh();
        if (PlainText) {
            ParsePlainText();
        } else {
            GetSymbol();
            ParseBody(TSymbolSet());
        }
    } catch (...) {
        FinishParse();
        throw;
    }
    FinishParse();
}

void THtmlParser::HtmlParseFile(TSectionList* Document, TStringList* NameList, const std::string& FileName)
{
    RunParse(Document, NameList, false, [&] { OpenSourceFile(FileName); });
}

void THtmlParser::HtmlParseBuffer(TSectionList* Document, TStringList* NameList, const void* Buffer,
                                  std::size_t Size)
{
    RunParse(Document, NameList, false, [&] { OpenSourceBuffer(Buffer, Size); });
}

void THtmlParser::HtmlParseStrings(TSectionList* Document, TStringList* NameList, TStrings* Strings)
{
    RunParse(Document, NameList, false, [&] { OpenSourceStrings(Strings); });
}

void THtmlParser::HtmlParseStream(TSectionList* Document, TStringList* NameList, TStream* Stream)
{
    RunParse(Document, NameList, false, [&] {
        if (Stream)
            Stream->SetPosition(0);
        OpenSourceStream(Stream);
    });
}

void THtmlParser::TextParseFile(TSectionList* Document, TStringList* NameList, const std::string& FileName)
{
    RunParse(Document, NameList, true, [&] { OpenSourceFile(FileName); });
}

void THtmlParser::TextParseStrings(TSectionList* Document, TStringList* NameList, TStrings* Strings)
{
    RunParse(Document, NameList, true, [&] { OpenSourceStrings(Strings); });
}
