/*
 * Tests how text files are turned into UTF-8 text with CR LF breaks and written back. LoadTextFile
 * and DecodeText read the bytes and fill a TTextFormat with the encoding, the first line break,
 * whether the file ends in a break, and per-line break memory. SaveTextFile and EncodeText use
 * that same format to rebuild the bytes. The fixture gives each test its own temporary directory,
 * and RoundTrip checks that loading then saving with the loaded format gives back identical bytes.
 */
#include "platform/rtl/TextFiles.h"

#include "platform/rtl/SysUtils.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

class TextFiles : public ::testing::Test {
protected:
    // A fresh directory per test keeps the fixed name t.txt in RoundTrip from meeting another
    // test's file.
    void SetUp() override { dir = MakeTempDir("text"); }
    // Writes Bytes, loads them, saves the text back unchanged and returns the file's bytes.
    std::string RoundTrip(const std::string& Bytes, TTextFormat* Format = nullptr,
                          std::string* Text = nullptr)
    {
        const std::string f = dir + "/t.txt";
        WriteFileBytes(f, Bytes);
        TTextFormat fmt;
        const std::string text = LoadTextFile(f, &fmt);
        // The format must come from this load, because the text alone has lost the original
        // encoding, break style and final-break state.
        SaveTextFile(f, text, fmt);
        if (Format)
            *Format = fmt;
        if (Text)
            *Text = text;
        return ReadFileBytes(f);
    }
    std::string dir;
};

TEST_F(TextFiles, FilesComeBackByteIdentical)
{
    // Break is the first break in the file, so "a\nb\r\nc\rd" reports lbLF. A file with no break
    // reports lbCRLF, and Final is true for an empty file but false for "x".
    struct {
        const char* What;
        std::string Bytes;
        TTextFormat::TEncoding Encoding;
        TTextFormat::TLineBreak Break;
        bool Final;
    } cases[] = {
        {"1252 CRLF", "caf\xE9 \x80 \x93quoted\x94\r\nline 2\r\n", TTextFormat::teWindows1252,
         TTextFormat::lbCRLF, true},
        {"LF", "one\ntwo\n\nfour\n", TTextFormat::teUtf8, TTextFormat::lbLF, true},
        {"CR", "one\rtwo\r", TTextFormat::teUtf8, TTextFormat::lbCR, true},
        {"no final break", "a\nb", TTextFormat::teUtf8, TTextFormat::lbLF, false},
        {"UTF-8 with BOM", "\xEF\xBB\xBFna\xC3\xAFve\r\n", TTextFormat::teUtf8Bom, TTextFormat::lbCRLF, true},
        {"UTF-8", "\xE2\x82\xAC 5\n", TTextFormat::teUtf8, TTextFormat::lbLF, true},
        {"empty", "", TTextFormat::teUtf8, TTextFormat::lbCRLF, true},
        {"one line", "x", TTextFormat::teUtf8, TTextFormat::lbCRLF, false},
        {"blank lines at the end", "a\r\n\r\n\r\n", TTextFormat::teUtf8, TTextFormat::lbCRLF, true},
        {"1252 LF no final", "\xFCml\xE4ut\nend", TTextFormat::teWindows1252, TTextFormat::lbLF, false},
        {"NUL byte", std::string("a\0b\n", 4), TTextFormat::teUtf8, TTextFormat::lbLF, true},
        {"mixed", "a\r\nb\nc\r\n", TTextFormat::teUtf8, TTextFormat::lbCRLF, true},
        {"mixed, no final break", "a\nb\r\nc\rd", TTextFormat::teUtf8, TTextFormat::lbLF, false},
        {"mixed 1252", "\xE9\r\n\xE9\n\n\r\n", TTextFormat::teWindows1252, TTextFormat::lbCRLF, true},
    };
    // Each case is written to the same file, so every pass overwrites the previous bytes before
    // loading.
    for (const auto& c : cases) {
        TTextFormat f;
        EXPECT_EQ(RoundTrip(c.Bytes, &f), c.Bytes) << c.What;
        EXPECT_EQ(f.Encoding, c.Encoding) << c.What;
        EXPECT_EQ(f.LineBreak, c.Break) << c.What;
        EXPECT_EQ(f.FinalLineBreak, c.Final) << c.What;
    }
}

TEST_F(TextFiles, EveryWindows1252ByteSurvives)
{
    std::string all;
    // Every byte value except 0, CR and LF appears once, followed by CR LF, so all 253 non-break
    // bytes must come back unchanged.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all += static_cast<char>(b);
    all += "\r\n";
    TTextFormat f;
    std::string text;
    EXPECT_EQ(RoundTrip(all, &f, &text), all);
    EXPECT_EQ(f.Encoding, TTextFormat::teWindows1252);
    // Valid UTF-8 here means each byte was decoded to a character, including the unassigned ones
    // such as 0x81.
    EXPECT_TRUE(IsValidUtf8(text));
}

TEST_F(TextFiles, LoadGivesUtf8WithCrLf)
{
    WriteFileBytes(dir + "/a.txt", "caf\xE9\n\x80\x99\x9F\nmixed\r\nbreaks\rend");
    TTextFormat f;
    // The bytes 0xE9, 0x80, 0x99 and 0x9F become é, €, ™ and Ÿ in UTF-8. Every break, including
    // the lone CR, comes out as CR LF.
    EXPECT_EQ(LoadTextFile(dir + "/a.txt", &f),
              "caf\xC3\xA9\r\n\xE2\x82\xAC\xE2\x84\xA2\xC5\xB8\r\nmixed\r\nbreaks\r\nend");
    EXPECT_EQ(f.LineBreak, TTextFormat::lbLF); // the first break decides
}

TEST_F(TextFiles, ACharacterOutside1252SwitchesToUtf8)
{
    const std::string f = dir + "/w.txt";
    WriteFileBytes(f, "caf\xE9\r\n");
    TTextFormat fmt;
    std::string text = LoadTextFile(f, &fmt);
    ASSERT_EQ(fmt.Encoding, TTextFormat::teWindows1252);
    // fmt still says Windows-1252, so characters that have a byte there are saved as that byte:
    // the euro as 0x80 and the en dash as 0x96.
    SaveTextFile(f, text + "\xE2\x82\xAC and \xE2\x80\x93\r\n", fmt); // euro and en dash fit 1252
    EXPECT_EQ(ReadFileBytes(f), "caf\xE9\r\n\x80 and \x96\r\n");
    // One character without a 1252 byte makes the whole file UTF-8, so é is written as C3 A9 too,
    // and the next load detects teUtf8.
    SaveTextFile(f, text + "\xCE\xA9\r\n", fmt); // Greek omega does not
    EXPECT_EQ(ReadFileBytes(f), "caf\xC3\xA9\r\n\xCE\xA9\r\n");
    LoadTextFile(f, &fmt);
    EXPECT_EQ(fmt.Encoding, TTextFormat::teUtf8);
}

TEST_F(TextFiles, SavingConvertsEditedLines)
{
    const std::string f = dir + "/e.txt";
    TTextFormat fmt;
    fmt.LineBreak = TTextFormat::lbLF;
    // The text's CR LF breaks are written as the format's break, LF here.
    SaveTextFile(f, "a\r\nb\r\nc\r\n", fmt);
    EXPECT_EQ(ReadFileBytes(f), "a\nb\nc\n");
    // A string list's text always ends with a break; a file that had none gets none.
    fmt.FinalLineBreak = false;
    SaveTextFile(f, "a\r\nb\r\n", fmt);
    EXPECT_EQ(ReadFileBytes(f), "a\nb");
    SaveTextFile(f, "a\r\nb", fmt);
    EXPECT_EQ(ReadFileBytes(f), "a\nb");
    // New files default to CR LF.
    SaveTextFile(f, "x\ny\n", TTextFormat{});
    EXPECT_EQ(ReadFileBytes(f), "x\r\ny\r\n");
}

TEST_F(TextFiles, EditedLinesOfAMixedFileKeepTheBreaksOfTheLinesAround)
{
    // Line 2 ends in LF, the others in CR LF; the text as the programs hold it is all CR LF.
    const std::string File = "one\r\ntwo\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nend\n";
    TTextFormat F;
    const std::string Text = DecodeText(File, &F);
    ASSERT_EQ(Text, "one\r\ntwo\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nend\r\n");
    // With the per-line memory from DecodeText, unchanged text encodes back to the exact mixed
    // file.
    EXPECT_EQ(EncodeText(Text, F), File);
    struct {
        const char* What;
        std::string Edited, Saved;
    } const Cases[] = {
        {"a line added takes the break of the line above",
         "one\r\ntwo\r\nnew\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nend\r\n",
         "one\r\ntwo\nnew\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nend\n"},
        {"at the top, the file's first break", "top\r\n" + Text, "top\r\n" + File},
        {"a changed line too", "one\r\nTWO\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nend\r\n",
         "one\r\nTWO\r\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nend\n"},
        {"a line taken out", "one\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nend\r\n",
         "one\r\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nend\n"},
        {"edits far apart leave the lines between alone",
         "ONE\r\ntwo\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nEND\r\n",
         "ONE\r\ntwo\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nEND\r\n"},
        {"lines that repeat", "one\r\ntwo\r\nthree\r\nfour\r\n{\r\n}\r\nx\r\n{\r\n}\r\nend\r\n",
         "one\r\ntwo\nthree\r\nfour\r\n{\n}\r\nx\r\n{\n}\r\nend\n"},
        {"lines moved", "four\r\none\r\ntwo\r\nthree\r\n{\r\n}\r\n{\r\n}\r\nend\r\n",
         "four\r\none\r\ntwo\nthree\r\n{\n}\r\n{\n}\r\nend\n"},
        {"the last line without its break", "one\r\ntwo\r\nthree\r\nfour\r\n{\r\n}\r\n{\r\n}\r\nend",
         "one\r\ntwo\nthree\r\nfour\r\n{\n}\r\n{\n}\r\nend"},
        {"everything new", "x\r\ny\r\n", "x\r\ny\r\n"},
        {"empty", "", ""},
    };
    // Each edit is encoded with the original file's format, so lines are matched back by content.
    // For example, "new" follows "two", which ended in LF, so it is saved with LF, and the
    // repeated "{" lines keep their LF.
    for (const auto& C : Cases)
        EXPECT_EQ(EncodeText(C.Edited, F), C.Saved) << C.What;

    // A file of one kind of break throughout remembers nothing per line.
    DecodeText("a\nb\nc", &F);
    // With uniform breaks the single LineBreak is enough, so no per-line breaks or hashes are
    // kept.
    EXPECT_TRUE(F.LineBreaks.empty());
    EXPECT_TRUE(F.LineHashes.empty());
}

TEST_F(TextFiles, ErrorsAreStreamErrors)
{
    EXPECT_THROW(LoadTextFile(dir + "/missing.txt"), EFOpenError);
    // Opening a directory fails the same way as opening a missing file.
    EXPECT_THROW(LoadTextFile(dir), EFOpenError);
    WriteFileBytes(dir + "/plain", "keep");
    try {
        // The parent is a regular file, so creation must fail, and the EFCreateError message must
        // name the path.
        SaveTextFile(dir + "/plain/child.txt", "x", TTextFormat{});
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find("plain/child.txt"), std::string::npos);
    }
    // The failed save leaves the file that blocked it unchanged.
    EXPECT_EQ(ReadFileBytes(dir + "/plain"), "keep");
}

TEST(Encodings, Utf8Validation)
{
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));         // cut short
    EXPECT_FALSE(IsValidUtf8("\x80"));
    std::string out;
    // U+0153 maps to 0x9C, and U+0081 maps to the same-numbered byte because that slot is
    // unassigned in 1252.
    EXPECT_TRUE(Utf8ToWindows1252("\xC5\x93\xC2\x81", out)); // oe ligature, the unassigned 0x81
    EXPECT_EQ(out, "\x9C\x81");
    EXPECT_FALSE(Utf8ToWindows1252("\xC2\x85", out)); // U+0085 has no byte: 0x85 is the ellipsis
}

} // namespace
