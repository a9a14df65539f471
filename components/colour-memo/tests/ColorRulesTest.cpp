/*
 * Tests colour rules without drawing anything. They cover parsing colour text, compiling a rule's
 * keyword list into a lookup string, compiling its begin/end or line-end lists into a delimiter
 * table, copying rules and hot-spot settings, and reading rules from form data. Setters such as
 * SetKeywords compile at once. Lists filled directly, as form reading does, stay uncompiled until
 * the collection's PrepareRules runs while RulesChanged is set. Each test builds its own
 * collection, so no state carries over between tests.
 */
#include "RulesHost.h"

#include "components/colour-memo/ColMemo.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/TypInfo.h"
#include "platform/testing/ClassTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Builds a string list holding the literals in order. The caller owns it through the unique_ptr,
// so it must outlive the setter call that receives get().
std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> Items)
{
    auto L = std::make_unique<TStringList>();
    for (const char* S : Items)
        L->Add(S);
    return L;
}

// Returns the colour's four bytes lowest first, as the lookup string stores them. For example,
// 0x000080 gives 0x80, 0, 0, 0. Zero bytes are appended as chars, so they stay inside the
// std::string.
std::string ColorBytes(TColor C)
{
    std::string S;
    // Byte b is the colour shifted right by 8*b bits and masked to 8 bits. For b = 1 and 0x563412
    // that gives 0x34.
    for (int b = 0; b < 4; ++b)
        S += static_cast<char>((static_cast<std::uint32_t>(C) >> (8 * b)) & 0xFF);
    return S;
}

// ---- Colour text --------------------------------------------------------------------------------
struct TColorCase {
    const char* Text;
    TColor Expected;
};

// Names match regardless of case and surrounding spaces. Six hex digits after '#', '$' or nothing
// are read as red, green, blue and returned with red in the low byte, so "#123456" gives 0x563412.
// Text that is neither a name nor a number gives 0xFFFFFF.
TEST(ParseHtmlColor, NamesNumbersAndFallback)
{
    const TColorCase Cases[] = {
        {"gray", 0x808080},
        {"  Gray ", 0x808080},
        {"GRAY", 0x808080},
        {"#ff0000", 0x0000FF},
        {"$FF0000", 0x0000FF},
        {"ff0000", 0x0000FF},
        {"#00ff00", 0x00FF00},
        {"#123456", 0x563412},
        {"12", 0x120000},       // "$12": red 0, green 0, blue $12 read as rgb
        {"nocolour", 0xFFFFFF}, // no name and no number
        {"#1FFFFFF", 0xFFFFFF}, // bits above 23 dropped
        {"", 0xFFFFFF},
        {"#", 0xFFFFFF},
        {"maroon", 0x000080},
        {"fuchsia", 0xFF00FF},
        {"aqua", 0xFFFF00},
        {"navy", 0x800000},
        {"#FF00FF00FF", 0xFFFFFF}, // too many digits for 32
                                   // bits
        {"$$12", 0xFFFFFF},
        {"$-10", 0xFFFFFF},
        {"-$10", 0xF0FFFF}, // -16 read as its 32-bit pattern
        {"Greenish", 0xFFFFFF},
    };
    // The failure message quotes the input text, so a failing case can be found in the table.
    for (const TColorCase& C : Cases)
        EXPECT_EQ(ParseHtmlColor(C.Text), C.Expected) << "'" << C.Text << "'";
    // Every entry of RuleColorNames must parse back to its own value, so a name added to that
    // table is covered here.
    for (const TRuleColorName& N : RuleColorNames)
        EXPECT_EQ(ParseHtmlColor(N.Name), N.Value) << N.Name;
}

// ---- Keyword list -------------------------------------------------------------------------------
class Rules : public testing::Test {
protected:
    // Declared before Rule so the collection exists when Rule's initializer calls Add, since
    // members initialise in declaration order.
    TDrawRules Collection{nullptr};
    TColorRule* Rule = Collection.Add();
};

// An empty PropsDifferingFromDefault result means the published property defaults equal what the
// constructors set. Adding an item leaves RulesChanged set, so the first pass compiles.
TEST_F(Rules, DefaultsAreThePublishedOnes)
{
    EXPECT_TRUE(PropsDifferingFromDefault(Rule).empty());
    EXPECT_EQ(Rule->KeyDrawingType, dtBeginEnd);
    EXPECT_EQ(Rule->DefKeyColor, 0x0000FF);
    EXPECT_EQ(Rule->KeyMaxHeight, 1);
    EXPECT_TRUE(Rule->Enabled);
    EXPECT_EQ(Rule->KeyLookup(), "*");
    EXPECT_EQ(Rule->DelimiterTable(), nullptr);
    // A THotSpot built on its own uses 0x1E and 0x1F as its begin and end markers.
    THotSpot HotSpot;
    EXPECT_TRUE(PropsDifferingFromDefault(&HotSpot).empty());
    EXPECT_EQ(HotSpot.BeginChar, '\x1E');
    EXPECT_EQ(HotSpot.EndChar, '\x1F');
    EXPECT_EQ(Collection.Count(), 1);
    EXPECT_TRUE(Collection.RulesChanged);
}

// The lookup string starts with '*'. Each keyword is added upper-cased, followed by '*', then '+',
// four colour bytes and another '*'. A line without a colour, like "=", stores DefKeyColor, here
// 0x0000FF.
TEST_F(Rules, KeywordLookupStringBytes)
{
    auto L = Lines({"&nbsp;green", "="});
    Rule->SetKeywords(L.get());
    // Lengths are given explicitly because the colour bytes contain zeros.
    const std::string Expected = std::string("*&NBSP*+") + std::string("\x00\x80\x00\x00", 4) + "*" + "=*+" +
                                 std::string("\xFF\x00\x00\x00", 4) + "*";
    EXPECT_EQ(Rule->KeyLookup(), Expected);
    EXPECT_EQ(Rule->Keywords()->Text(), "&nbsp;green\r\n=\r\n"); // the list itself is kept as given
}

// Blank or all-space lines add nothing, and so does " ;red", whose keyword is only a space. Spaces
// around a keyword that has text are kept, so " tr " becomes " TR ". "a;" takes DefKeyColor, while
// an unparsable colour falls back to 0xFFFFFF.
TEST_F(Rules, KeywordLinesSkipBlanksKeepSpacesAndHonourKeyCase)
{
    Rule->DefKeyColor = 0x00AA00;
    auto L = Lines({"", "   ", "TABLE;maroon", " ;red", " tr ", "a;", "x;nonsense"});
    Rule->SetKeywords(L.get());
    const std::string Expected = "*TABLE*+" + ColorBytes(0x000080) + "*" + " TR *+" + ColorBytes(0x00AA00) +
                                 "*" + "A*+" + ColorBytes(0x00AA00) + "*" + "X*+" + ColorBytes(0xFFFFFF) +
                                 "*";
    EXPECT_EQ(Rule->KeyLookup(), Expected);

    // KeyCase keeps keywords as written. It only takes effect when the list is compiled again,
    // here by the SetKeywords call below.
    Rule->KeyCase = true;
    auto M = Lines({"Mixed;blue"});
    Rule->SetKeywords(M.get());
    EXPECT_EQ(Rule->KeyLookup(), "*Mixed*+" + ColorBytes(0xFF0000) + "*");
}

// ---- Delimiter lists ----------------------------------------------------------------------------
struct TDelimCase {
    const char* Begin;
    const char* End;
    TColor Color;
};

// Checks only the first Expected.size() records. A null table stops this helper through ASSERT,
// not the calling test.
void ExpectTable(const TColorRule* Rule, const std::vector<TDelimCase>& Expected)
{
    const TDelimiter* T = Rule->DelimiterTable();
    ASSERT_NE(T, nullptr);
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_STREQ(T[i].BeginText, Expected[i].Begin);
        EXPECT_STREQ(T[i].EndText, Expected[i].End);
        EXPECT_EQ(T[i].Color, Expected[i].Color);
    }
}

// Each line is "begin;end;colour". Begin and end texts are cut to six characters, so
// "abcdefgh;12345678;red" gives "abcdef", "123456" and 0x0000FF. A line with no ';', or starting
// with ';', leaves an empty record with colour 0, yet later lines still fill the records after it.
TEST_F(Rules, BeginEndLines)
{
    Rule->DefKeyColor = 0x123456;
    auto L = Lines({"<!--;-->;gray", "<;>;blue", "<;>", "[;", "abcdefgh;12345678;red", " a ; b ;  ",
                    "\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB;"
                    "x\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
                    "nosemicolon", ";first;red", "after;end"});
    Rule->SetKeyBegEndLst(L.get());
    ExpectTable(Rule, {{"<!--", "-->", 0x808080},
                       {"<", ">", 0xFF0000},
                       {"<", ">", 0x123456},
                       {"[", "", 0x123456},
                       {"abcdef", "123456", 0x0000FF},
                       {" a ", " b ", 0x123456},
                       // six characters, not six bytes, and never half a character
                       {"\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB",
                        "x\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 0x123456},
                       {"", "", 0}, // no ";": the table ends here for scanning
                       {"", "", 0}, // ";" first
                       {"after", "end", 0x123456}});
}

// A ';' in the first position belongs to the begin text, and the colour follows the next ';'. So
// ";;maroon" gives ";" in maroon, while ";x" gives ";x" in DefKeyColor. End text is always empty,
// and an empty line gives an empty record coloured DefKeyColor.
TEST_F(Rules, LineEndLines)
{
    Rule->DefKeyColor = 0x654321;
    auto L = Lines({"//;green", ";;maroon", ";x", "--", "rem;", "", "'"});
    Rule->SetKeyLineEndLst(L.get());
    ExpectTable(Rule, {{"//", "", 0x008000},
                       {";", "", 0x000080},
                       {";x", "", 0x654321},
                       {"--", "", 0x654321},
                       {"rem", "", 0x654321},
                       {"", "", 0x654321},
                       {"'", "", 0x654321}});
}

// Forty-five lines are given and record 39 must hold the fortieth. Recompiling then keeps the same
// table and clears the records the new list does not fill.
TEST_F(Rules, DelimiterListsStopAtFortyLinesAndAreClearedEachCompile)
{
    auto Many = std::make_unique<TStringList>();
    for (int i = 0; i < 45; ++i)
        Many->Add("b" + std::to_string(i) + ";e;red");
    Rule->SetKeyBegEndLst(Many.get());
    const TDelimiter* T = Rule->DelimiterTable();
    EXPECT_STREQ(T[39].BeginText, "b39");

    auto One = Lines({"<;>"});
    Rule->SetKeyBegEndLst(One.get());
    EXPECT_EQ(Rule->DelimiterTable(), T); // allocated once
    EXPECT_STREQ(T[0].BeginText, "<");
    // Record 1 held "b1" from the earlier compile and must now be empty with colour 0.
    EXPECT_STREQ(T[1].BeginText, "");
    EXPECT_EQ(T[1].Color, 0);
}

// Assign copies every property and list except KeySelColor and IntChar, which keep the copy's own
// values. The copied lists are compiled again with the copied settings.
TEST_F(Rules, AssignCopiesAllButKeySelColorAndIntChar)
{
    Rule->KeyDrawingType = dtBeginLineEnd;
    Rule->ZOrder = 7;
    Rule->KeyMaxHeight = 5;
    Rule->KeyCase = true;
    Rule->Enabled = false;
    Rule->PartWord = true;
    Rule->DefKeyColor = 0x111111;
    Rule->KeyBrushColor = 0x222222;
    Rule->KeySelColor = 0x333333;
    Rule->IntChar = "source";
    auto K = Lines({"kw"});
    auto B = Lines({"<;>;red"});
    auto E = Lines({"//"});
    Rule->SetKeywords(K.get());
    Rule->SetKeyBegEndLst(B.get());
    Rule->SetKeyLineEndLst(E.get());

    TColorRule* Copy = Collection.Add();
    Copy->KeySelColor = 0x444444;
    Copy->IntChar = "mine";
    Copy->Assign(Rule);
    EXPECT_EQ(Copy->KeyDrawingType, dtBeginLineEnd);
    EXPECT_EQ(Copy->ZOrder, 7);
    EXPECT_EQ(Copy->KeyMaxHeight, 5);
    EXPECT_TRUE(Copy->KeyCase);
    EXPECT_FALSE(Copy->Enabled);
    EXPECT_TRUE(Copy->PartWord);
    EXPECT_EQ(Copy->DefKeyColor, 0x111111);
    EXPECT_EQ(Copy->KeyBrushColor, 0x222222);
    EXPECT_EQ(Copy->KeySelColor, 0x444444);
    EXPECT_EQ(Copy->IntChar, "mine");
    EXPECT_EQ(Copy->Keywords()->Text(), "kw\r\n");
    EXPECT_EQ(Copy->KeyBegEndLst()->Text(), "<;>;red\r\n");
    EXPECT_EQ(Copy->KeyLineEndLst()->Text(), "//\r\n");
    // "kw" stays lower-case because KeyCase was copied as true before the keywords were compiled,
    // and it takes the copied DefKeyColor 0x111111.
    EXPECT_EQ(Copy->KeyLookup(), "*kw*+" + ColorBytes(0x111111) + "*");
    // The begin/end list was set last, so the table holds it.
    ExpectTable(Copy, {{"<", ">", 0x0000FF}});
}

// PrepareRules compiles each rule while RulesChanged is set, and clears the flag only once some
// rule yields entries. A rule with nothing to compile still gets a delimiter table.
TEST(DrawRules, PrepareRulesCompilesUntilSomeRuleHasEntries)
{
    TDrawRules Collection(nullptr);
    TColorRule* Empty = Collection.Add();
    Collection.PrepareRules();
    EXPECT_TRUE(Collection.RulesChanged); // nothing found: compile again next pass
    EXPECT_NE(Empty->DelimiterTable(), nullptr);

    TColorRule* Keys = Collection.Add();
    Keys->KeyDrawingType = dtKeyShow;
    Keys->Keywords()->Add("if"); // as form data does: no setter runs
    // An uncompiled rule's lookup string is just "*".
    EXPECT_EQ(Keys->KeyLookup(), "*");
    Collection.PrepareRules();
    EXPECT_FALSE(Collection.RulesChanged);
    EXPECT_EQ(Keys->KeyLookup(), "*IF*+" + ColorBytes(0x0000FF) + "*");

    Keys->Keywords()->Add("else");
    Collection.PrepareRules(); // flag clear: nothing recompiles
    EXPECT_EQ(Keys->KeyLookup(), "*IF*+" + ColorBytes(0x0000FF) + "*");
}

// PrepareRule compiles the list that belongs to the drawing type. For dtBeginLineEnd, the line-end
// list fills the delimiter table over the begin/end entries, and keywords are ignored. It returns
// true when entries were found; an event rule returns false even with keywords.
TEST(DrawRules, PrepareRuleReadsTheListsOfItsDrawingType)
{
    TDrawRules Collection(nullptr);
    TColorRule* R = Collection.Add();
    R->KeyDrawingType = dtBeginLineEnd;
    R->KeyBegEndLst()->Add("<;>");
    R->KeyLineEndLst()->Add("//;green");
    R->Keywords()->Add("ignored");
    EXPECT_TRUE(R->PrepareRule());
    ExpectTable(R, {{"//", "", 0x008000}}); // the line-end list replaced the begin/end entries
    EXPECT_EQ(R->KeyLookup(), "*");

    TColorRule* Event = Collection.Add();
    Event->KeyDrawingType = dtEventDraw;
    Event->Keywords()->Add("x");
    EXPECT_FALSE(Event->PrepareRule());
}

// Assign must copy all six hot-spot fields, including the false Underlined.
TEST(HotSpotSettings, AssignCopiesAllSix)
{
    THotSpot A, B;
    A.BeginChar = '[';
    A.EndChar = ']';
    A.Color = 1;
    A.MarkerColor = 2;
    A.Active = true;
    A.Underlined = false;
    B.Assign(&A);
    EXPECT_EQ(B.BeginChar, '[');
    EXPECT_EQ(B.EndChar, ']');
    EXPECT_EQ(B.Color, 1);
    EXPECT_EQ(B.MarkerColor, 2);
    EXPECT_TRUE(B.Active);
    EXPECT_FALSE(B.Underlined);
}

// ---- Form data ----------------------------------------------------------------------------------
TEST(RulesFormData, MainPaneRulesAreReadIntoTheRuleLists)
{
    // Counts and colours below follow the contents of that form file.
    auto Host = ReadRulesHost("MainPaneRules.form");
    TDrawRules* R = Host->ColorRules();
    ASSERT_EQ(R->Count(), 5);
    EXPECT_EQ(R->Items(0)->KeyDrawingType, dtBeginEnd);
    EXPECT_EQ(R->Items(0)->KeyBegEndLst()->Text(), "<!--;-->;gray\r\n");
    EXPECT_EQ(R->Items(1)->KeyDrawingType, dtKeyShow);
    EXPECT_EQ(R->Items(1)->Keywords()->Count(), 2);
    EXPECT_EQ(R->Items(4)->Keywords()->Count(), 15);
    // Each rule read from the form reports the reading host as its memo.
    EXPECT_EQ(R->Items(4)->Memo(), Host.get());
    // Form data fills the lists directly: nothing is compiled before the first pass.
    EXPECT_EQ(R->Items(1)->KeyLookup(), "*");
    EXPECT_TRUE(R->RulesChanged);
    // The first pass compiles every rule and clears the flag because rules with entries exist.
    R->PrepareRules();
    EXPECT_FALSE(R->RulesChanged);
    ExpectTable(R->Items(0), {{"<!--", "-->", 0x808080}});
    // Rule 3's first keyword is stored upper-cased, since KeyCase is off.
    EXPECT_EQ(R->Items(3)->KeyLookup().substr(0, 8), "*TABLE*+");
}

TEST(RulesFormData, ScriptEditorRulesWithNamedColoursAndHotSpot)
{
    auto Host = ReadRulesHost("ScriptEditorRules.form");
    TDrawRules* R = Host->ColorRules();
    ASSERT_EQ(R->Count(), 9);
    EXPECT_TRUE(Host->HotSpot()->Active);
    EXPECT_EQ(R->Items(1)->KeyBegEndLst()->Count(), 2);
    EXPECT_EQ(R->Items(2)->DefKeyColor, clPurple);
    EXPECT_EQ(R->Items(2)->Keywords()->Count(), 92);
    EXPECT_EQ(R->Items(2)->KeyBegEndLst()->Count(), 12);
    EXPECT_EQ(R->Items(4)->DefKeyColor, clGreen);
    // Form data keeps "\n" as two characters, a backslash and 'n', not a line break.
    EXPECT_EQ(R->Items(5)->Keywords()->Strings(0), "\\n");
    EXPECT_EQ(R->Items(6)->DefKeyColor, clAqua);
    EXPECT_EQ(R->Items(7)->Keywords()->Count(), 26);
}

// Sets every published property once by name. "#93" is a character code giving ']', named colours
// map to their constants, and "$00123456" is read as a plain number, 0x123456, without the byte
// swap that ParseHtmlColor applies to "#123456".
TEST(RulesFormData, EveryPropertyByName)
{
    const std::string Text = "object RulesHost1: TRulesHost\n"
                             "  HotSpot.BeginChar = '['\n"
                             "  HotSpot.EndChar = #93\n"
                             "  HotSpot.Color = clRed\n"
                             "  HotSpot.MarkerColor = clBlack\n"
                             "  HotSpot.Underlined = False\n"
                             "  ColorRules = <\n"
                             "    item\n"
                             "      ZOrder = 3\n"
                             "      IntChar = 'x'\n"
                             "      KeyLineEndLst.Strings = ( '//;red' )\n"
                             "      KeyMaxHeight = 4\n"
                             "      KeyDrawingType = dtBeginLineEnd\n"
                             "      KeyCase = True\n"
                             "      Enabled = False\n"
                             "      PartWord = True\n"
                             "      DefKeyColor = clNavy\n"
                             "      KeySelColor = clLime\n"
                             "      KeyBrushColor = $00123456\n"
                             "    end\n"
                             "    item\n"
                             "      KeyDrawingType = dtEventDraw\n"
                             "    end>\n"
                             "end\n";
    TRulesHost Host;
    ReadForm(&Host, Text, "Props.form");
    EXPECT_EQ(Host.HotSpot()->BeginChar, '[');
    EXPECT_EQ(Host.HotSpot()->EndChar, ']');
    EXPECT_EQ(Host.HotSpot()->Color, clRed);
    EXPECT_EQ(Host.HotSpot()->MarkerColor, clBlack);
    EXPECT_FALSE(Host.HotSpot()->Underlined);
    ASSERT_EQ(Host.ColorRules()->Count(), 2);
    TColorRule* R = Host.ColorRules()->Items(0);
    EXPECT_EQ(R->ZOrder, 3);
    EXPECT_EQ(R->IntChar, "x");
    EXPECT_EQ(R->KeyMaxHeight, 4);
    EXPECT_EQ(R->KeyDrawingType, dtBeginLineEnd);
    EXPECT_TRUE(R->KeyCase);
    EXPECT_FALSE(R->Enabled);
    EXPECT_TRUE(R->PartWord);
    EXPECT_EQ(R->DefKeyColor, clNavy);
    EXPECT_EQ(R->KeySelColor, clLime);
    EXPECT_EQ(R->KeyBrushColor, 0x123456);
    EXPECT_EQ(Host.ColorRules()->Items(1)->KeyDrawingType, dtEventDraw);

    // A byte ZOrder refuses 256.
    TRulesHost Bad;
    // ZOrder is a byte property, so 256 is out of range and reading the form throws Exception.
    EXPECT_THROW(
        ReadForm(&Bad,
                 "object RulesHost1: TRulesHost\n  ColorRules = <\n    item\n      ZOrder = 256\n    "
                 "end>\nend\n",
                 "Bad.form"),
        Exception);
}

} // namespace
