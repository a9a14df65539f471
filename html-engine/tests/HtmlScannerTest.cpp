/*
 * Tests the HTML scanner of THtmlParser, which turns markup from a buffer, file, string list or
 * stream into symbols with their token text and their parsed attributes. Every scan follows one
 * order: open a source, call ResetScanner, call NextCh to load the first character, then pull
 * tokens with GetSymbol, GetTextAreaSymbol or GetScriptSymbol until EofSy. The helpers ScanOpened,
 * Scan and AttributesOf wrap that order. Parameterised suites compare whole token streams, or an
 * attribute summary string, with expected values. Single tests cover heading levels, the attribute
 * list kept between tags, errors at an unclosed comment, character-based text limits, encoding and
 * the lookup tables.
 */
#include "html-engine/HtmlParser.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One token as the tests compare it, made of its symbol code and its text; the defaulted equality
// lets whole vectors be checked with a single EXPECT_EQ.
struct Tok {
    int Sy;
    std::string Text;
    bool operator==(const Tok&) const = default;
};

// Lets gtest print a token as {symbol, "text"} in failure messages.
void PrintTo(const Tok& T, std::ostream* Os)
{
    *Os << "{" << T.Sy << ", \"" << T.Text << "\"}";
}

// Chooses the reader that ScanOpened calls and the flags it sets: mPre sets PreFormatted, mScript
// sets ScriptMode and reads with GetScriptSymbol, mTextArea reads with GetTextAreaSymbol, and
// mNormal reads with GetSymbol.
enum TMode { mNormal, mPre, mTextArea, mScript };

// Every token up to and including the end of input, with a bound that a scanner stuck on one
// character would hit.
std::vector<Tok> ScanOpened(THtmlParser& P, TMode Mode = mNormal)
{
    // The mode flags are set after the reset, and NextCh then loads the first character that each
    // Get...Symbol call starts from; every scan in this file keeps this order.
    P.ResetScanner();
    P.State().PreFormatted = Mode == mPre;
    P.State().ScriptMode = Mode == mScript;
    P.NextCh();
    std::vector<Tok> Result;
    // The inputs here are far shorter than 100000 tokens, so reaching the bound means the scanner
    // stopped advancing.
    for (int Guard = 0; Guard < 100000; ++Guard) {
        if (Mode == mTextArea)
            P.GetTextAreaSymbol();
        else if (Mode == mScript)
            P.GetScriptSymbol();
        else
            P.GetSymbol();
        // State keeps only the latest token, so each one is copied out right after it is read.
        Result.push_back({P.State().Sy, P.State().TokenText});
        // The end-of-input token is pushed before returning, which is why every expected list ends
        // with Eof.
        if (P.State().Sy == EofSy)
            return Result;
    }
    ADD_FAILURE() << "scanner did not reach the end of input";
    return Result;
}

std::vector<Tok> Scan(const std::string& Src, TMode Mode = mNormal)
{
    // Src stays alive for the whole scan, because OpenSourceBuffer is handed a pointer into it.
    THtmlParser P;
    P.OpenSourceBuffer(Src.data(), Src.size());
    return ScanOpened(P, Mode);
}

// The text of the first token with the given symbol after scanning Src.
std::string AttributesOf(const std::string& Src)
{
    // Reads only the first token and joins its attributes, in list order, as code:text:value
    // entries separated by '|'. A tag with no attributes, or an end tag, gives an empty string.
    THtmlParser P;
    P.OpenSourceBuffer(Src.data(), Src.size());
    P.ResetScanner();
    P.NextCh();
    P.GetSymbol();
    std::string Out;
    for (int I = 0; I < P.State().Attributes.Count(); ++I) {
        TAttribute* A = P.State().Attributes.Attr(I);
        if (!Out.empty())
            Out += "|";
        // For <td width=50%> this gives "88:50%:50": the attribute code, its text and its numeric
        // value.
        Out += std::to_string(A->Which) + ":" + A->Text + ":" + std::to_string(A->Value);
    }
    return Out;
}

// The last token of every stream: EofSy with empty text.
const Tok Eof{EofSy, ""};

// One row of the token table: a label used by PrintTo, the input, the reader mode and the full
// expected tokens, Eof included.
struct TokenCase {
    const char* Name;
    std::string Src;
    TMode Mode;
    std::vector<Tok> Expected;
};

// Prints only the label, so a failing row is named by Name instead of being dumped field by field.
void PrintTo(const TokenCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class TokenStream : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenStream, GivesTheTokens)
{
    const TokenCase& C = GetParam();
    EXPECT_EQ(Scan(C.Src, C.Mode), C.Expected);
}

// Tag names come back upper-cased. End tags without an end symbol of their own give UnknownTagSy,
// and a '<' followed by a space reads up to the next '>' as a tag with no name. A '>' outside any
// tag and a control byte give OtherCharSy. A tag cut off by the end of input still yields its
// symbol, and a quoted value may hold '>'.
INSTANTIATE_TEST_SUITE_P(
    Tags, TokenStream,
    ::testing::Values(
        TokenCase{"StartAndEnd", "<b>bold</B>", mNormal, {{BSy, "B"}, {TextSy, "bold"}, {BEndSy, "B"}, Eof}},
        TokenCase{"UnknownTag",
                  "<blink>x</blink>",
                  mNormal,
                  {{UnknownTagSy, "BLINK"}, {TextSy, "x"}, {UnknownTagSy, "BLINK"}, Eof}},
        TokenCase{"EndTagsWithoutEndSymbol",
                  "</li></br><hr>",
                  mNormal,
                  {{UnknownTagSy, "LI"}, {UnknownTagSy, "BR"}, {HRSy, "HR"}, Eof}},
        TokenCase{"LessThanAndSpaceSwallowsToGreaterThan",
                  "a < b > c",
                  mNormal,
                  {{TextSy, "a "}, {UnknownTagSy, ""}, {TextSy, " c"}, Eof}},
        TokenCase{"StrayGreaterThanAndControl",
                  "a>b\x01",
                  mNormal,
                  {{TextSy, "a"}, {OtherCharSy, ">"}, {TextSy, "b"}, {OtherCharSy, "\x01"}, Eof}},
        TokenCase{"TagUnclosedAtEnd", "x<p align=", mNormal, {{TextSy, "x"}, {PSy, "P"}, Eof}},
        TokenCase{"LessThanAtEnd", "x<", mNormal, {{TextSy, "x"}, {UnknownTagSy, ""}, Eof}},
        TokenCase{"AttributeValueHoldsGreaterThan",
                  "<a href=\"x>y\">t</a>",
                  mNormal,
                  {{ASy, "A"}, {TextSy, "t"}, {AEndSy, "A"}, Eof}}));

// Outside mPre, any run of spaces, tabs and line breaks folds to one space. In mPre each tab
// becomes one space and CR LF becomes one CR. Ctrl-Z ends the input even before a tag, NUL is a
// stray character, and text is cut every 100 characters, so 250 x's give 100, 100 and 50.
INSTANTIATE_TEST_SUITE_P(
    Text, TokenStream,
    ::testing::Values(TokenCase{"WhiteSpaceRunsFold", "a  \t\r\n b", mNormal, {{TextSy, "a b"}, Eof}},
                      TokenCase{
                          "PreformattedKeepsWhiteSpace", "a \tb\r\nc", mPre, {{TextSy, "a  b\rc"}, Eof}},
                      TokenCase{"CtrlZEndsTheInput", "ab\x1A<b>cd", mNormal, {{TextSy, "ab"}, Eof}},
                      TokenCase{"NulIsAStrayCharacter",
                                std::string("a\0b", 3),
                                mNormal,
                                {{TextSy, "a"}, {OtherCharSy, std::string(1, '\0')}, {TextSy, "b"}, Eof}},
                      TokenCase{"TextIsCutAt100Characters",
                                std::string(250, 'x'),
                                mNormal,
                                {{TextSy, std::string(100, 'x')},
                                 {TextSy, std::string(100, 'x')},
                                 {TextSy, std::string(50, 'x')},
                                 Eof}}));

// Line ends: CR, LF, CR LF and LF CR are one line break each; LF LF CR is two.
INSTANTIATE_TEST_SUITE_P(LineEnds, TokenStream,
                         ::testing::Values(TokenCase{"CR", "a\rb", mPre, {{TextSy, "a\rb"}, Eof}},
                                           TokenCase{"LF", "a\nb", mPre, {{TextSy, "a\rb"}, Eof}},
                                           TokenCase{"CRLF", "a\r\nb", mPre, {{TextSy, "a\rb"}, Eof}},
                                           TokenCase{"LFCR", "a\n\rb", mPre, {{TextSy, "a\rb"}, Eof}},
                                           TokenCase{"CRCR", "a\r\rb", mPre, {{TextSy, "a\r\rb"}, Eof}},
                                           TokenCase{"LFLFCR", "a\n\n\rb", mPre, {{TextSy, "a\r\rb"}, Eof}},
                                           TokenCase{
                                               "CRLFCRLF", "a\r\n\r\nb", mPre, {{TextSy, "a\r\rb"}, Eof}},
                                           TokenCase{"FinalLF", "a\n", mPre, {{TextSy, "a\r"}, Eof}}));

// Entity names are case-sensitive, give UTF-8 text and need no semicolon; a name is read for at
// most seven characters, so &abcdefgh splits after the g. Numeric entities take at most three
// digits: &#065; gives A, while four digits or 300 stay literal. Code 9 becomes a space, code 5
// stays literal, and codes such as 128 and 233 go through a code page into UTF-8. Unknown names
// stay literal as their own tokens.
INSTANTIATE_TEST_SUITE_P(
    Entities, TokenStream,
    ::testing::Values(
        TokenCase{"AmpWithoutSemicolon", "&amp x", mNormal, {{TextSy, "&"}, {TextSy, " x"}, Eof}},
        TokenCase{"Markup", "&lt;&gt;&quot;", mNormal, {{TextSy, "<"}, {TextSy, ">"}, {TextSy, "\""}, Eof}},
        TokenCase{"Nbsp", "&nbsp;", mNormal, {{TextSy, "\xC2\xA0"}, Eof}},
        TokenCase{"NamesHaveCase", "&NBSP;", mNormal, {{TextSy, "&NBSP;"}, Eof}},
        TokenCase{"LatinLetters",
                  "&Eacute;&yuml;&copy",
                  mNormal,
                  {{TextSy, "\xC3\x89"}, {TextSy, "\xC3\xBF"}, {TextSy, "\xC2\xA9"}, Eof}},
        TokenCase{"TimesHasNoName", "&times;", mNormal, {{TextSy, "&times;"}, Eof}},
        TokenCase{"AmpersandBetweenCapitals",
                  "AT&T Corp",
                  mNormal,
                  {{TextSy, "AT"}, {TextSy, "&T"}, {TextSy, " Corp"}, Eof}},
        TokenCase{"AmpersandAlone", "a & b", mNormal, {{TextSy, "a "}, {TextSy, "&"}, {TextSy, " b"}, Eof}},
        TokenCase{"AmpersandSemicolon", "&;", mNormal, {{TextSy, "&"}, {TextSy, ";"}, Eof}},
        TokenCase{"SeventhNameCharacter", "&abcdefgh", mNormal, {{TextSy, "&abcdefg"}, {TextSy, "h"}, Eof}},
        TokenCase{"ThreeDigits", "&#065;", mNormal, {{TextSy, "A"}, Eof}},
        TokenCase{"FourDigitsStayLiteral", "&#0065;", mNormal, {{TextSy, "&#0065"}, {TextSy, ";"}, Eof}},
        TokenCase{"AboveByteStaysLiteral", "&#300;", mNormal, {{TextSy, "&#300;"}, Eof}},
        TokenCase{"TabCodeIsSpace", "&#9;", mNormal, {{TextSy, " "}, Eof}},
        TokenCase{"ControlCodeStaysLiteral", "&#5;", mNormal, {{TextSy, "&#5;"}, Eof}},
        TokenCase{"NoDigits", "&#x41;", mNormal, {{TextSy, "&#"}, {TextSy, "x41;"}, Eof}},
        TokenCase{"CodePageCharacter",
                  "&#128;&#233;",
                  mNormal,
                  {{TextSy, "\xE2\x82\xAC"}, {TextSy, "\xC3\xA9"}, Eof}},
        TokenCase{"EntityAtEnd", "&#", mNormal, {{TextSy, "&#"}, Eof}}));

// Comments and <!...> declarations leave no token. A comment closes at "--" followed by optional
// white space and '>'; a lone '-', or "--" followed by other text, keeps it open. In script mode
// "<!--" is not a comment.
INSTANTIATE_TEST_SUITE_P(
    Comments, TokenStream,
    ::testing::Values(
        TokenCase{"CommentInsideText", "a<!-- x -->b", mNormal, {{TextSy, "ab"}, Eof}},
        TokenCase{"InnerDashesThenWordContinue", "<!-- a -- b -->c", mNormal, {{TextSy, "c"}, Eof}},
        TokenCase{"SingleDashContinues", "<!-- a -> b --->c", mNormal, {{TextSy, "c"}, Eof}},
        TokenCase{"WhiteSpaceBeforeClose", "<!-- a --  \r\n >c", mNormal, {{TextSy, "c"}, Eof}},
        TokenCase{"ConsecutiveComments", "<!----><!-- --><!x>d", mNormal, {{TextSy, "d"}, Eof}},
        TokenCase{"Declaration", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD\"><p>", mNormal, {{PSy, "P"}, Eof}},
        TokenCase{"ScriptModeKeepsThem", "<!-- x", mScript, {{UnknownTagSy, "<"}, {TextSy, "!-- x"}, Eof}}));

// The text-area and script readers decode no entities and know only their own end tag. Any other
// '<' starts an UnknownTagSy token that holds the raw characters of the tag start, and line breaks
// come out as EolSy. A script end-tag name is read for at most seven characters after "</", so
// "</scripts>" splits.
INSTANTIATE_TEST_SUITE_P(
    ContentReaders, TokenStream,
    ::testing::Values(
        TokenCase{"TextArea",
                  "one &amp; <b>two\r\n</TextArea>",
                  mTextArea,
                  {{TextSy, "one &amp; "},
                   {UnknownTagSy, "<b"},
                   {TextSy, ">two"},
                   {EolSy, ""},
                   {TextAreaEndSy, "</TextArea"},
                   {TextSy, ">"},
                   Eof}},
        TokenCase{
            "TextAreaEndingInsideTag", "abc<x", mTextArea, {{TextSy, "abc"}, {UnknownTagSy, "<x"}, Eof}},
        TokenCase{"TextAreaEndingAfterLessThan", "<", mTextArea, {{UnknownTagSy, "<"}, Eof}},
        TokenCase{"Script",
                  "if (a<b) x;\n</SCRIPT>",
                  mScript,
                  {{TextSy, "if (a"},
                   {UnknownTagSy, "<b"},
                   {TextSy, ") x;"},
                   {EolSy, ""},
                   {ScriptEndSy, "</SCRIPT>"},
                   Eof}},
        TokenCase{"ScriptTagIsCutAfterSevenCharacters",
                  "</scripts>",
                  mScript,
                  {{UnknownTagSy, "</script"}, {TextSy, "s>"}, Eof}},
        TokenCase{
            "ScriptEndingInsideTag", "x</scr", mScript, {{TextSy, "x"}, {UnknownTagSy, "</scr"}, Eof}}));

// One row of the attribute table, with its input tag and the string that AttributesOf must return.
struct AttributeCase {
    const char* Name;
    const char* Src;
    const char* Expected; // symbol:text:value, joined by "|"
};

void PrintTo(const AttributeCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, AreRead)
{
    EXPECT_EQ(AttributesOf(GetParam().Src), GetParam().Expected);
}

// Values keep their case, while names and numbers are upper-cased. A number takes a sign and
// digits and ignores a '%', even one after a space, so 50% gives 50; 1E gives 0. A bare BORDER
// counts as 1 and other bare names as 0. Entities are decoded, and line breaks dropped, only
// inside quotes, where outer spaces are trimmed. Unknown names share one code, and a hyphen in a
// name ends the list.
INSTANTIATE_TEST_SUITE_P(
    Quoting, Attributes,
    ::testing::Values(AttributeCase{"DoubleQuoted", "<a href=\"a b.htm\">", "62:a b.htm:0"},
                      AttributeCase{"SingleQuoted", "<a href='it\"s'>", "62:it\"s:0"},
                      AttributeCase{"Unquoted", "<img src=pic.gif alt=x>", "64:pic.gif:0|65:x:0"},
                      AttributeCase{"UnquotedKeepsCase", "<img src=Pic.GIF>", "64:Pic.GIF:0"},
                      AttributeCase{"Valueless", "<table border cellpadding>", "84::1|85::0"},
                      AttributeCase{"BorderZero", "<table border=0>", "84:0:0"},
                      AttributeCase{"NumberAndPercent", "<td width=50%>", "88:50%:50"},
                      AttributeCase{"PercentAfterSpace", "<td width=50 % height=7>", "88:50%:50|139:7:7"},
                      AttributeCase{"SignedNumbers", "<font size=+2 color=-3>", "103:+2:2|117:-3:-3"},
                      AttributeCase{"NumberIsUpperCased", "<font size=1e>", "103:1E:0"},
                      AttributeCase{"QuotedNumber", "<td width=\" 40% \">", "88:40%:40"},
                      AttributeCase{"QuotedEntityAndLineBreak", "<img alt=\"a&amp;b\r\nc\">", "65:a&bc:0"},
                      AttributeCase{"QuotedUnclosed", "<a href=\"x", "62:x:0"},
                      AttributeCase{"SpacesAroundEquals", "<td  align = center >", "66:center:0"},
                      AttributeCase{"UnknownName", "<td nowrap foo=1 width=2>", "59::0|59:1:1|88:2:2"},
                      AttributeCase{"NameIsUpperCased", "<p ALiGn=Right>", "66:Right:0"},
                      AttributeCase{"EntitiesOnlyInQuotes", "<img alt=a&amp;b>", "65:a&amp;b:0"},
                      AttributeCase{"HyphenEndsTheList", "<form http-equiv=x method=get>", "59::0"},
                      AttributeCase{"EndTagDropsThem", "</td width=3>", ""}));

// A heading tag puts its level in HeadingLevel: "</H 6>" still reads 6 and a bare <h> gives 0.
// Find returns whether the code is present and sets its out pointer.
TEST(Scanner, HeadingLevelAndAttributes)
{
    THtmlParser P;
    std::string Src = "<h3 align=center>T</H 6><h>";
    P.OpenSourceBuffer(Src.data(), Src.size());
    P.ResetScanner();
    P.NextCh();
    P.GetSymbol();
    EXPECT_EQ(P.State().Sy, HeadingSy);
    EXPECT_EQ(P.State().HeadingLevel, 3);
    ASSERT_EQ(P.State().Attributes.Count(), 1);
    TAttribute* Align = nullptr;
    ASSERT_TRUE(P.State().Attributes.Find(AlignSy, Align));
    EXPECT_EQ(Align->Text, "center");
    EXPECT_EQ(Align->Value, 0);
    TAttribute* None = nullptr;
    EXPECT_FALSE(P.State().Attributes.Find(SrcSy, None));
    // The first call reads the text T, the second reads the end tag.
    P.GetSymbol();
    P.GetSymbol();
    EXPECT_EQ(P.State().Sy, HeadingEndSy);
    EXPECT_EQ(P.State().HeadingLevel, 6);
    P.GetSymbol();
    EXPECT_EQ(P.State().Sy, HeadingSy);
    EXPECT_EQ(P.State().HeadingLevel, 0);
}

// Each parser keeps its own position, pushed-back character and token: two read side by side
// give what each gives alone.
TEST(Scanner, TwoParsersScanSideBySide)
{
    // Both sources mix tags, entities, comments, a declaration, quoted values and both line-end
    // orders, so each part of a parser's state is in use while the other parser runs.
    const std::string Sources[2] = {"<p align=left>one &amp; two<!-- c -->\r\n</p>x<y",
                                    "<h2>x</h2>\n\r<!DOCTYPE z><img src=\"a b\">&lt;"};
    THtmlParser Parsers[2];
    std::vector<Tok> Tokens[2];
    for (int I = 0; I < 2; ++I) {
        Parsers[I].OpenSourceBuffer(Sources[I].data(), Sources[I].size());
        Parsers[I].ResetScanner();
        Parsers[I].NextCh();
    }
    // The parsers take turns, each stopping once it has given Eof; 100 turns is more than either
    // source needs.
    for (int Step = 0; Step < 100; ++Step)
        for (int I = 0; I < 2; ++I)
            if (Tokens[I].empty() || Tokens[I].back().Sy != EofSy) {
                Parsers[I].GetSymbol();
                Tokens[I].push_back({Parsers[I].State().Sy, Parsers[I].State().TokenText});
            }
    // Each interleaved stream must equal a fresh scan of the same source on its own.
    for (int I = 0; I < 2; ++I)
        EXPECT_EQ(Tokens[I], Scan(Sources[I])) << Sources[I];
}

// Only the tags that use their attributes replace the list; others leave the last one.
TEST(Scanner, AttributeListIsKeptAcrossOtherTags)
{
    THtmlParser P;
    std::string Src = "<p align=left><b x=1></p><foo align=right><img src=a>";
    P.OpenSourceBuffer(Src.data(), Src.size());
    P.ResetScanner();
    P.NextCh();
    TAttribute* A = nullptr;
    // Only this tag sets the list that the next three tags are checked against.
    P.GetSymbol(); // P
    for (int I = 0; I < 3; ++I) {
        P.GetSymbol(); // B, end of P, FOO
        ASSERT_TRUE(P.State().Attributes.Find(AlignSy, A)) << I;
        EXPECT_EQ(A->Text, "left");
    }
    // IMG replaces the list: the ALIGN from P is gone and SRC is present.
    P.GetSymbol(); // IMG
    EXPECT_FALSE(P.State().Attributes.Find(AlignSy, A));
    EXPECT_TRUE(P.State().Attributes.Find(SrcSy, A));
}

TEST(Scanner, InputEndingInsideACommentRaises)
{
    // Each source ends inside a comment or a declaration. The error may come from NextCh or from
    // any of the ten GetSymbol calls, so both sit inside the try.
    for (const char* Src : {"a<!-- never closed", "<!DOCTYPE html", "<!", "<!-- x --", "<!-"}) {
        THtmlParser P;
        P.OpenSourceBuffer(Src, std::strlen(Src));
        P.ResetScanner();
        try {
            P.NextCh();
            for (int I = 0; I < 10; ++I)
                P.GetSymbol();
            ADD_FAILURE() << "no error for " << Src;
        } catch (const EParseError& E) {
            EXPECT_EQ(E.Message(), "Open Comment at End of HTML File") << Src;
        }
    }
    // The error does not stick to the next parse.
    EXPECT_EQ(Scan("ok"), (std::vector<Tok>{{TextSy, "ok"}, Eof}));
}

// Long runs are cut between characters, never inside one.
TEST(Scanner, TextLimitCountsCharacters)
{
    // Each repetition is a two-byte UTF-8 sequence, so 150 of them make 300 bytes. The cut after
    // 100 characters falls at byte 200, which leaves 100 bytes for the second token.
    std::string E = "\xC3\xA9";
    std::string Src;
    for (int I = 0; I < 150; ++I)
        Src += E;
    std::vector<Tok> T = Scan(Src);
    ASSERT_EQ(T.size(), 3u);
    EXPECT_EQ(T[0].Text.size(), 200u);
    EXPECT_EQ(T[0].Text + T[1].Text, Src);
    // The text-area reader applies the same character count.
    T = Scan(Src, mTextArea);
    ASSERT_EQ(T.size(), 3u);
    EXPECT_EQ(T[0].Text.size(), 200u);
}

// After the single text token, each of the three readers keeps returning EofSy, in any mix of
// calls.
TEST(Scanner, EndOfInputRepeats)
{
    THtmlParser P;
    P.OpenSourceBuffer("a", 1);
    P.ResetScanner();
    P.NextCh();
    P.GetSymbol();
    for (int I = 0; I < 3; ++I) {
        P.GetSymbol();
        EXPECT_EQ(P.State().Sy, EofSy);
        P.GetTextAreaSymbol();
        EXPECT_EQ(P.State().Sy, EofSy);
        P.GetScriptSymbol();
        EXPECT_EQ(P.State().Sy, EofSy);
    }
}

TEST(SymbolTables, LookUps)
{
    // LookupTag expects upper-case names and a flag for end tags; PAGE has a start symbol and no
    // end symbol.
    EXPECT_EQ(LookupTag("TEXTAREA", false), TextAreaSy);
    EXPECT_EQ(LookupTag("TEXTAREA", true), TextAreaEndSy);
    EXPECT_EQ(LookupTag("PAGE", false), PageSy);
    EXPECT_EQ(LookupTag("PAGE", true), UnknownTagSy);
    EXPECT_EQ(LookupTag("page", false), UnknownTagSy);
    EXPECT_EQ(LookupAttribute("VALUE"), ValueSy);
    EXPECT_EQ(LookupAttribute("FRAMEBORDER"), FrameBorderSy);
    EXPECT_EQ(LookupAttribute("NOWRAP"), UnknownAttrSy);
    // The neighbours of the two codes without names sit at their own codes.
    EXPECT_EQ(LookupEntity("Ouml"), "\xC3\x96");   // 214
    EXPECT_EQ(LookupEntity("Oslash"), "\xC3\x98"); // 216
    EXPECT_EQ(LookupEntity("ouml"), "\xC3\xB6");   // 246
    EXPECT_EQ(LookupEntity("oslash"), "\xC3\xB8"); // 248
    EXPECT_EQ(LookupEntity("iquest"), "\xC2\xBF"); // 191
    EXPECT_EQ(LookupEntity("yuml"), "\xC3\xBF");
    // Unknown names and the empty name give an empty string.
    EXPECT_EQ(LookupEntity("divide"), "");
    EXPECT_EQ(LookupEntity(""), "");
    // TagKeepsAttributes says which tags replace the attribute list: DIV does, B and unknown tags
    // do not.
    EXPECT_TRUE(TagKeepsAttributes(DivSy));
    EXPECT_FALSE(TagKeepsAttributes(BSy));
    EXPECT_FALSE(TagKeepsAttributes(UnknownTagSy));
}

// ---------------------------------------------------------------------------------------------
// Sources

const std::string SampleDoc = "<html><body bgcolor=\"#FFFFFF\">\r\n<p>Hello &amp; welcome\n</body>\r";

// The buffer scan is the reference that the other source kinds are checked against.
std::vector<Tok> SampleTokens()
{
    return Scan(SampleDoc);
}

// A file, a string list and a memory stream must each give the buffer's tokens. The list's three
// lines match the three line breaks in SampleDoc, trailing CR included, because the list ends each
// line with one break.
TEST(Sources, EveryKindGivesTheSameTokens)
{
    std::vector<Tok> Expected = SampleTokens();
    ASSERT_GT(Expected.size(), 5u);

    std::string Path = testing_support::MakeTempDir("src") + "/doc.htm";
    testing_support::WriteFileBytes(Path, SampleDoc);
    {
        THtmlParser P;
        P.OpenSourceFile(Path);
        EXPECT_EQ(P.State().SourceKind, TSourceKind::File);
        EXPECT_EQ(ScanOpened(P), Expected) << "file";
    }
    {
        TStringList Lines;
        Lines.Add("<html><body bgcolor=\"#FFFFFF\">");
        Lines.Add("<p>Hello &amp; welcome");
        Lines.Add("</body>");
        THtmlParser P;
        P.OpenSourceStrings(&Lines);
        EXPECT_EQ(P.State().SourceKind, TSourceKind::Strings);
        EXPECT_EQ(ScanOpened(P), Expected) << "strings";
    }
    {
        TMemoryStream Stream;
        // The position is reset after writing, since a stream is read from where it stands.
        Stream.Write(SampleDoc.data(), static_cast<int>(SampleDoc.size()));
        Stream.SetPosition(0);
        THtmlParser P;
        P.OpenSourceStream(&Stream);
        EXPECT_EQ(P.State().SourceKind, TSourceKind::Stream);
        EXPECT_EQ(ScanOpened(P), Expected) << "stream";
    }
}

TEST(Sources, StringListLinesEndWithOneBreakEach)
{
    TStringList Lines;
    Lines.Add("a");
    Lines.Add("");
    Lines.Add("b");
    THtmlParser P;
    P.OpenSourceStrings(&Lines);
    // Each line, the empty one too, ends in one break, so a, empty, b give "a", two breaks, "b"
    // and a final break.
    EXPECT_EQ(ScanOpened(P, mPre), (std::vector<Tok>{{TextSy, "a\r\rb\r"}, Eof}));
}

// A quoted value runs on over line ends and holds "<" and entities, from every source kind.
TEST(Sources, QuotedValueAcrossLines)
{
    // Inside the quotes "<b>" stays text, the CR LF is dropped, &amp; is decoded and the comment
    // is removed.
    const std::string Src = "<img alt=\"one <b>two\r\nthree&amp;<!-- c -->four\">x";
    const std::string Expected = "65:one <b>twothree&four:0";
    EXPECT_EQ(AttributesOf(Src), Expected);
    TStringList Lines;
    // SetText splits at the CR LF, so the quoted value spans two list lines.
    Lines.SetText(Src);
    ASSERT_EQ(Lines.Count(), 2);
    THtmlParser P;
    P.OpenSourceStrings(&Lines);
    P.ResetScanner();
    P.NextCh();
    P.GetSymbol();
    ASSERT_EQ(P.State().Attributes.Count(), 1);
    EXPECT_EQ(P.State().Attributes.Attr(0)->Text, "one <b>twothree&four");
    P.GetSymbol();
    // The break after the list's last line folds into the space after x.
    EXPECT_EQ(P.State().TokenText, "x ");
}

TEST(Sources, EmptySources)
{
    TStringList Lines;
    TMemoryStream Stream;
    {
        THtmlParser P;
        P.OpenSourceStrings(&Lines);
        EXPECT_EQ(ScanOpened(P), std::vector<Tok>{Eof});
    }
    {
        THtmlParser P;
        P.OpenSourceStream(&Stream);
        EXPECT_EQ(ScanOpened(P), std::vector<Tok>{Eof});
    }
    {
        THtmlParser P;
        // A null buffer of length zero, an empty list and an empty stream each give only Eof.
        P.OpenSourceBuffer(nullptr, 0);
        EXPECT_EQ(ScanOpened(P), std::vector<Tok>{Eof});
    }
}

// A stream is read from where it stands; one of exactly one old chunk size ends cleanly.
TEST(Sources, StreamOfExactly250Bytes)
{
    // The three bytes of "<p>" plus 247 y's make exactly 250 bytes.
    std::string Text = "<p>" + std::string(247, 'y');
    ASSERT_EQ(Text.size(), 250u);
    TMemoryStream Stream;
    Stream.Write(Text.data(), 250);
    Stream.SetPosition(0);
    THtmlParser P;
    P.OpenSourceStream(&Stream);
    std::vector<Tok> T = ScanOpened(P);
    // P, then the 247 y's cut at 100 characters into 100, 100 and 47, then Eof.
    ASSERT_EQ(T.size(), 5u);
    EXPECT_EQ(T[0].Sy, PSy);
    EXPECT_EQ(T[1].Text + T[2].Text + T[3].Text, std::string(247, 'y'));
    EXPECT_EQ(T[4], Eof);
}

TEST(Sources, StreamIsReadFromItsPosition)
{
    TStringStream Stream("skipped<b>x");
    // Position 7 skips the seven bytes of "skipped", so scanning starts at "<b>".
    Stream.SetPosition(7);
    THtmlParser P;
    P.OpenSourceStream(&Stream);
    EXPECT_EQ(ScanOpened(P), (std::vector<Tok>{{BSy, "B"}, {TextSy, "x"}, Eof}));
}

TEST(Sources, Windows1252IsConverted)
{
    // Windows-1252 bytes come out as UTF-8 in text and in attribute values alike, from a buffer, a
    // file or a stream.
    const std::string Cp1252 = "caf\xE9 \x80<img alt=\"\xE0\">";
    const std::vector<Tok> Expected{{TextSy, "caf\xC3\xA9 \xE2\x82\xAC"}, {ImageSy, "IMG"}, Eof};
    EXPECT_EQ(Scan(Cp1252), Expected) << "buffer";
    EXPECT_EQ(AttributesOf("<img alt=\"\xE0\">"), "65:\xC3\xA0:0");

    std::string Path = testing_support::MakeTempDir("cp") + "/latin.htm";
    testing_support::WriteFileBytes(Path, Cp1252);
    {
        THtmlParser P;
        P.OpenSourceFile(Path);
        EXPECT_EQ(ScanOpened(P), Expected) << "file";
    }
    TMemoryStream Stream;
    Stream.Write(Cp1252.data(), static_cast<int>(Cp1252.size()));
    Stream.SetPosition(0);
    THtmlParser P;
    P.OpenSourceStream(&Stream);
    EXPECT_EQ(ScanOpened(P), Expected) << "stream";
}

TEST(Sources, Utf8StaysAndLosesItsByteOrderMark)
{
    std::string Path = testing_support::MakeTempDir("u8") + "/bom.htm";
    // The file starts with the three-byte UTF-8 byte order mark, which is dropped; the UTF-8 text
    // after it passes through unchanged.
    testing_support::WriteFileBytes(Path, "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    THtmlParser P;
    P.OpenSourceFile(Path);
    EXPECT_EQ(ScanOpened(P), (std::vector<Tok>{{TextSy, "\xC3\xA9t\xC3\xA9"}, Eof}));
}

TEST(Sources, FileFromTestData)
{
    THtmlParser P;
    // The sample document must start with HTML, end with Eof and hold exactly one TITLE start tag.
    P.OpenSourceFile(std::string(TW_TEST_DATA_DIR) + "/tests/data/sample.htm");
    std::vector<Tok> T = ScanOpened(P);
    ASSERT_FALSE(T.empty());
    EXPECT_EQ(T.front().Sy, HtmlSy);
    EXPECT_EQ(T.back(), Eof);
    int Titles = 0;
    for (const Tok& K : T)
        Titles += K.Sy == TitleSy;
    EXPECT_EQ(Titles, 1);
}

TEST(Sources, MissingFileRaises)
{
    THtmlParser P;
    // The failed open throws EFOpenError and leaves no source behind, so the scan gives only Eof.
    EXPECT_THROW(P.OpenSourceFile(testing_support::HomeDir() + "/no/such.htm"), EFOpenError);
    // Nothing is left open: the scanner sees only the end of input.
    EXPECT_EQ(ScanOpened(P), std::vector<Tok>{Eof});
}

} // namespace

namespace {

// A string list is taken as it is; stray continuation bytes still cannot make a token grow.
TEST(Sources, StrayContinuationBytesKeepTokensBounded)
{
    // The 1000 continuation bytes after "a" form no valid character. Each token still stays within
    // 104 bytes, and the tokens joined give the line back, with its closing break read as a space.
    TStringList Lines;
    Lines.Add("a" + std::string(1000, '\x80'));
    THtmlParser P;
    P.OpenSourceStrings(&Lines);
    std::vector<Tok> T = ScanOpened(P);
    std::string Joined;
    for (const Tok& K : T) {
        EXPECT_LE(K.Text.size(), 104u);
        Joined += K.Text;
    }
    EXPECT_EQ(Joined, "a" + std::string(1000, '\x80') + " ");
}

} // namespace
