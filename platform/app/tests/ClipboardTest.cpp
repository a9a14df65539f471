/*
 * Exercises the application clipboard object together with the Win32-style clipboard functions it
 * shares state with. It covers text with line-end conversion, registered named formats, raw byte
 * formats, data offered by other programs, bitmaps, palettes, stored components, the viewer chain
 * and owner notification. Each test sets data through one layer and reads it back through the
 * other, so a change made through Clipboard() must be visible to OpenClipboard, GetClipboardData
 * and EnumClipboardFormats, and the reverse. Setting data outside an Open/Close pair replaces
 * every format, while several sets inside one pair add up to a single change.
 */
#include "platform/app/Clipbrd.h"
#include "platform/classes/TypInfo.h"
#include "platform/testing/FormTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

// A component that travels through the clipboard in its stored form.
class TClipThing : public TComponent {
public:
    using TComponent::TComponent;
    // Published as a string property, so it is written into the stored form and read back from it.
    std::string Caption;
    int Level = 0;
};
TW_PUBLISH(TClipThing, TComponent)
{
    Cls.Str("Caption", &TClipThing::Caption);
    // Default(0) marks zero as the default value; the round trip sets Level to 7, so the value has
    // to be stored and restored.
    Cls.Int("Level", &TClipThing::Level).Default(0);
}

namespace {

// Each test runs with a TWindowTest member in place for its whole lifetime.
class ClipboardTest : public ::testing::Test {
protected:
    TWindowTest Windows;
};

TEST_F(ClipboardTest, TextRoundTripGivesCrLfLines)
{
    // Each case pairs the text put on the clipboard with what AsText returns. A lone LF or a lone
    // CR becomes CRLF, an existing CRLF stays, and bytes above 0x7F pass unchanged. For
    // "mixed\r\n\n\r" the CRLF stays, then the LF and the CR each become a CRLF, giving three
    // pairs.
    struct Case {
        const char* Put;
        const char* Read;
    } Cases[] = {
        {"one line", "one line"},
        {"first\r\nsecond\r\n", "first\r\nsecond\r\n"},
        {"lf\nonly", "lf\r\nonly"},
        {"cr\ronly", "cr\r\nonly"},
        {"mixed\r\n\n\r", "mixed\r\n\r\n\r\n"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const Case& C : Cases) {
        Clipboard()->SetAsText(C.Put);
        EXPECT_EQ(Clipboard()->AsText(), C.Read) << C.Put;
        // Setting text offers CF_TEXT and CF_UNICODETEXT together, but never CF_BITMAP.
        EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
        EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
        EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    }
    // With a six-byte buffer, GetTextBuf copies five characters plus a terminating zero and
    // returns the five it copied.
    char Buffer[6];
    Clipboard()->SetAsText("truncated text");
    EXPECT_EQ(Clipboard()->GetTextBuf(Buffer, sizeof Buffer), 5);
    EXPECT_STREQ(Buffer, "trunc");
}

TEST_F(ClipboardTest, EmptyClipboardHoldsNothing)
{
    Clipboard()->SetAsText("something");
    // Clear removes every format, so enumeration from 0 ends at once, AsText is empty and CF_TEXT
    // has no handle.
    Clipboard()->Clear();
    EXPECT_EQ(Clipboard()->FormatCount(), 0);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    EXPECT_EQ(Clipboard()->AsText(), "");
    EXPECT_EQ(Clipboard()->GetAsHandle(CF_TEXT), THandle(0));
}

TEST_F(ClipboardTest, RegisteredFormatsAreStableAndNamed)
{
    // Registered formats are numbered from 0xC000 upward. The name match ignores case, so a
    // differently cased name returns the same number. Distinct names get distinct numbers, and an
    // empty name registers nothing and yields 0.
    const UINT Icon = RegisterClipboardFormat("Corrin Icon");
    EXPECT_GE(Icon, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("corrin icon"), Icon);
    const UINT Other = RegisterClipboardFormat("Another Format");
    EXPECT_NE(Other, Icon);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);

    char Name[64];
    // GetClipboardFormatName returns the length copied without the terminator. That is 11 for the
    // full name, 6 when the buffer holds only 7 bytes, and 0 for a predefined format such as
    // CF_TEXT, which has no registered name.
    EXPECT_EQ(GetClipboardFormatName(Icon, Name, sizeof Name), 11);
    EXPECT_STREQ(Name, "Corrin Icon");
    EXPECT_EQ(GetClipboardFormatName(Icon, Name, 7), 6);
    EXPECT_STREQ(Name, "Corrin");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, Name, sizeof Name), 0);
}

TEST_F(ClipboardTest, NamedFormatRoundTripKeepsEveryByte)
{
    const WORD Format = static_cast<WORD>(RegisterClipboardFormat("Corrin Icon"));
    // Twelve bytes including embedded zeros and 0xFF. The explicit length keeps std::string from
    // stopping at the first zero, so the test proves every byte survives.
    const std::string Data("\0\x01icon\xFF\x00tail", 12);

    // Text and the named format in one change.
    Clipboard()->Open();
    // Within Open/Close the second set adds to the first instead of replacing it, so both formats
    // are present after Close.
    Clipboard()->SetAsText("beside");
    Clipboard()->SetAsBytes(Format, Data);
    Clipboard()->Close();
    EXPECT_TRUE(Clipboard()->HasFormat(Format));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->GetAsBytes(Format), Data);
    EXPECT_EQ(Clipboard()->AsText(), "beside");

    // Read the way the icon unit does: open, lock the block, copy GlobalSize bytes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL Block = GetClipboardData(Format);
    ASSERT_NE(Block, nullptr);
    // GlobalSize must equal the data length exactly, because a reader that copies GlobalSize bytes
    // would otherwise pick up extra bytes.
    ASSERT_EQ(GlobalSize(Block), Data.size());
    const void* P = GlobalLock(Block);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(std::memcmp(P, Data.data(), Data.size()), 0);
    GlobalUnlock(Block);
    CloseClipboard();

    // Enumeration starts from 0 and feeds each returned format back in until 0 comes back. Setting
    // text also yields CF_OEMTEXT, so the list is the three text formats followed by the named
    // one, four in all; FormatCount and Formats(3) agree with it.
    std::vector<UINT> Listed;
    for (UINT F = EnumClipboardFormats(0); F; F = EnumClipboardFormats(F))
        Listed.push_back(F);
    EXPECT_EQ(Listed, (std::vector<UINT>{CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, Format}));
    EXPECT_EQ(Clipboard()->FormatCount(), 4);
    EXPECT_EQ(Clipboard()->Formats(3), Format);

    // A later change of its own replaces everything.
    Clipboard()->SetAsText("alone");
    EXPECT_FALSE(Clipboard()->HasFormat(Format));
}

TEST_F(ClipboardTest, AnyTypeOfDataAnotherProgramOffersIsAFormat)
{
    // Data another program offers under a type name appears as a registered format of that name.
    // Its three bytes include a zero, and no text format is derived from it.
    const std::string Foreign("x\0y", 3);
    SetClipboardDataFromOutside("application/x-foo", Foreign);
    const UINT Foo = RegisterClipboardFormat("application/x-foo");
    ASSERT_EQ(Clipboard()->FormatCount(), 1);
    EXPECT_EQ(Clipboard()->Formats(0), Foo);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->GetAsBytes(static_cast<WORD>(Foo)), Foreign);
    char Name[64];
    EXPECT_EQ(GetClipboardFormatName(Foo, Name, sizeof Name), 17);
    EXPECT_STREQ(Name, "application/x-foo");

    // Plain text is the text formats alone, not a format of its own besides.
    SetClipboardTextFromOutside("words");
    // Text from outside lists only the three text formats, with no extra format for its type name.
    std::vector<UINT> Listed;
    for (UINT F = EnumClipboardFormats(0); F; F = EnumClipboardFormats(F))
        Listed.push_back(F);
    EXPECT_EQ(Listed, (std::vector<UINT>{CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}));

    // A format named as a data type reaches other programs as that type.
    const UINT Html = RegisterClipboardFormat("text/html");
    // Bytes set under a format registered as "text/html" reach other programs under that type and
    // leave that single format on the clipboard.
    Clipboard()->SetAsBytes(static_cast<WORD>(Html), "<b>bold</b>");
    EXPECT_EQ(ClipboardDataFromOutside("text/html"), "<b>bold</b>");
    EXPECT_EQ(Clipboard()->FormatCount(), 1);
    EXPECT_EQ(Clipboard()->GetAsBytes(static_cast<WORD>(Html)), "<b>bold</b>");
}

TEST_F(ClipboardTest, OpenedElsewhereCannotBeOpened)
{
    // While this code holds the clipboard open, a second OpenClipboard fails and Clipboard()->Open
    // throws EClipboardException. After CloseClipboard, Clipboard() can use it again. Closing when
    // not open returns false, and SetClipboardData without an open clipboard returns null.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_THROW(Clipboard()->Open(), EClipboardException);
    CloseClipboard();
    EXPECT_NO_THROW(Clipboard()->SetAsText("free again"));
    EXPECT_FALSE(CloseClipboard()); // not open
    EXPECT_EQ(SetClipboardData(CF_TEXT, GlobalAllocBytes(std::string("x", 2))), nullptr);
}

TEST_F(ClipboardTest, BitmapRoundTrip)
{
    // Three pixels of distinct colours at known places let the copy's layout and orientation be
    // checked, not just its size.
    TBitmap Source;
    Source.SetSize(3, 2);
    Source.Canvas()->SetPixels(0, 0, clRed);
    Source.Canvas()->SetPixels(2, 1, clBlue);
    Source.Canvas()->SetPixels(1, 0, clLime);
    Clipboard()->SetAsText("replaced by the bitmap");
    // Assigning a bitmap replaces the earlier text, leaving CF_BITMAP but no CF_TEXT.
    Clipboard()->Assign(&Source);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));

    TBitmap Copy;
    Copy.Assign(Clipboard());
    ASSERT_EQ(Copy.Width(), 3);
    ASSERT_EQ(Copy.Height(), 2);
    EXPECT_EQ(Copy.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(Copy.Canvas()->Pixels(1, 0), clLime);
    EXPECT_EQ(Copy.Canvas()->Pixels(2, 1), clBlue);

    TPicture Picture;
    // A TPicture reading CF_BITMAP data holds a TBitmap graphic.
    Picture.Assign(Clipboard());
    ASSERT_NE(dynamic_cast<TBitmap*>(Picture.Graphic()), nullptr);
    EXPECT_EQ(Picture.Width(), 3);

    // Nothing to read a bitmap from.
    Clipboard()->SetAsText("text only");
    // With only text present, assigning the clipboard to a bitmap throws EConvertError.
    TBitmap None;
    EXPECT_THROW(None.Assign(Clipboard()), EConvertError);
}

TEST_F(ClipboardTest, PictureReadsARegisteredGraphicFormat)
{
    const WORD Format = static_cast<WORD>(RegisterClipboardFormat("Test Bitmap Stream"));
    // TPicture uses the factory registered for the format to create the graphic that loads the
    // stored bytes. The format is unregistered before any ASSERT, so a failing check cannot leave
    // it registered for later tests.
    TPicture::RegisterClipboardFormat(Format, [] { return std::make_unique<TBitmap>(); });
    TBitmap Source;
    Source.SetSize(4, 5);
    Clipboard()->SetAsBytes(Format, Source.SaveToBytes());

    TPicture Picture;
    Picture.Assign(Clipboard());
    TPicture::UnregisterClipboardFormat(Format);
    ASSERT_NE(Picture.Graphic(), nullptr);
    EXPECT_EQ(Picture.Width(), 4);
    EXPECT_EQ(Picture.Height(), 5);
}

// A viewer window that records the chain messages and passes them on as viewers must.
struct TViewer {
    HWND Wnd = nullptr;
    HWND Next = nullptr;
    std::vector<UINT> Got;
    TViewer()
    {
        // Records WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN and forwards both to Next. On
        // WM_CHANGECBCHAIN, if the leaving window in WParam is its own Next, it takes the
        // following window from LParam as its new Next instead of forwarding.
        Wnd = AllocateHWnd([this](TMessage& M) {
            if (M.Msg == WM_DRAWCLIPBOARD) {
                Got.push_back(M.Msg);
                if (Next)
                    SendMessage(Next, M.Msg, M.WParam, M.LParam);
            } else if (M.Msg == WM_CHANGECBCHAIN) {
                Got.push_back(M.Msg);
                if (reinterpret_cast<HWND>(M.WParam) == Next)
                    Next = reinterpret_cast<HWND>(M.LParam);
                else if (Next)
                    SendMessage(Next, M.Msg, M.WParam, M.LParam);
            }
            M.Result = DefWindowProc(Wnd, M.Msg, M.WParam, M.LParam);
        });
    }
    ~TViewer() { DeallocateHWnd(Wnd); }
    // SetClipboardViewer returns the previous head of the chain, which becomes this viewer's Next.
    void Join() { Next = SetClipboardViewer(Wnd); }
    void Leave()
    {
        // ChangeClipboardChain removes Wnd and tells the chain that Next now follows in its place.
        ChangeClipboardChain(Wnd, Next);
        Next = nullptr;
    }
};

TEST_F(ClipboardTest, ViewerChainHearsEveryChange)
{
    // B joins after A, so the chain runs B then A, and GetClipboardViewer returns B as the head.
    TViewer A, B;
    A.Join();
    EXPECT_EQ(A.Next, nullptr);
    EXPECT_EQ(A.Got, std::vector<UINT>{WM_DRAWCLIPBOARD}); // told at once on joining
    B.Join();
    EXPECT_EQ(B.Next, A.Wnd);
    EXPECT_EQ(GetClipboardViewer(), B.Wnd);
    A.Got.clear();
    B.Got.clear();

    Clipboard()->SetAsText("changed");
    EXPECT_EQ(B.Got, std::vector<UINT>{WM_DRAWCLIPBOARD});
    EXPECT_EQ(A.Got, std::vector<UINT>{WM_DRAWCLIPBOARD}); // passed on by B

    // A named format change is a change too.
    A.Got.clear();
    Clipboard()->SetAsBytes(static_cast<WORD>(RegisterClipboardFormat("Corrin Icon")), "ico");
    EXPECT_EQ(A.Got, std::vector<UINT>{WM_DRAWCLIPBOARD});

    // A leaves from the middle... B hears it and links past it.
    B.Got.clear();
    // A leaving sends WM_CHANGECBCHAIN from the head. B finds that A is its Next and takes A's
    // Next, which is null, so later changes stop at B.
    A.Leave();
    EXPECT_EQ(B.Got, std::vector<UINT>{WM_CHANGECBCHAIN});
    EXPECT_EQ(B.Next, nullptr);
    A.Got.clear();
    B.Got.clear();
    Clipboard()->SetAsText("after A left");
    EXPECT_TRUE(A.Got.empty());
    EXPECT_EQ(B.Got, std::vector<UINT>{WM_DRAWCLIPBOARD});

    // ... and the first viewer leaving hands the head of the chain on.
    B.Leave();
    // B was the head; when it leaves, the head becomes its Next, which is null.
    EXPECT_EQ(GetClipboardViewer(), nullptr);
    B.Got.clear();
    Clipboard()->SetAsText("nobody watches");
    EXPECT_TRUE(B.Got.empty());
}

TEST_F(ClipboardTest, OwnerHearsWhenItsDataIsReplaced)
{
    std::vector<UINT> Got;
    // The window records only WM_DESTROYCLIPBOARD, which it gets when another opener empties the
    // clipboard it owns.
    HWND Owner = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_DESTROYCLIPBOARD)
            Got.push_back(M.Msg);
    });
    // Opening with this window and emptying makes it the owner. No notice arrives until a
    // different opener calls EmptyClipboard.
    ASSERT_TRUE(OpenClipboard(Owner));
    EmptyClipboard();
    // The length of 5 includes the terminating zero.
    SetClipboardData(CF_TEXT, GlobalAllocBytes(std::string("mine", 5)));
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), Owner);
    EXPECT_TRUE(Got.empty());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Got, std::vector<UINT>{WM_DESTROYCLIPBOARD});
    DeallocateHWnd(Owner);
}

TEST_F(ClipboardTest, PaletteTravelsWithTheBitmap)
{
    std::vector<char> Buffer(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY), 0);
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = 3;
    PALETTEENTRY Entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    std::memcpy(Log->palPalEntry, Entries, sizeof Entries);
    TBitmap Source;
    Source.SetSize(2, 2);
    Source.SetPalette(CreatePalette(Log));
    // Assigning a bitmap that has a palette also puts CF_PALETTE on the clipboard. The read-back
    // checks entries 1 and 2 against the values set.
    Clipboard()->Assign(&Source);
    ASSERT_TRUE(Clipboard()->HasFormat(CF_PALETTE));

    ASSERT_TRUE(OpenClipboard(nullptr));
    HPALETTE Palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    ASSERT_NE(Palette, nullptr);
    PALETTEENTRY Read[3] = {};
    EXPECT_EQ(GetPaletteEntries(Palette, 0, 3, Read), 3u);
    EXPECT_EQ(Read[1].peRed, 40);
    EXPECT_EQ(Read[2].peBlue, 90);
    CloseClipboard();
}

TEST_F(ClipboardTest, ComponentRoundTrip)
{
    TComponent Source(nullptr), Target(nullptr);
    // Source owns the new TClipThing and frees it; the pasted copy is created with Target as its
    // owner.
    auto* Thing = new TClipThing(&Source);
    Thing->SetName("Thing1");
    Thing->Caption = "copied \"thing\"";
    Thing->Level = 7;
    Clipboard()->SetComponent(Thing);
    EXPECT_TRUE(Clipboard()->HasFormat(static_cast<WORD>(CF_COMPONENT())));

    // GetComponent reads the stored text under CF_COMPONENT and creates the object owned by its
    // first argument. The quotes inside Caption check that the stored form carries them intact.
    TComponent* Pasted = Clipboard()->GetComponent(&Target, nullptr);
    ASSERT_NE(Pasted, nullptr);
    auto* Copy = dynamic_cast<TClipThing*>(Pasted);
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->Owner(), &Target);
    EXPECT_EQ(Copy->Name(), "Thing1");
    EXPECT_EQ(Copy->Caption, "copied \"thing\"");
    EXPECT_EQ(Copy->Level, 7);

    Clipboard()->SetAsText("no component");
    // Without the component format, GetComponent returns null rather than throwing.
    EXPECT_EQ(Clipboard()->GetComponent(&Target, nullptr), nullptr);
    // Garbage under the component format is an error, not a crash.
    Clipboard()->SetAsBytes(static_cast<WORD>(CF_COMPONENT()), "object X: TNoSuchClassHere\r\nend\r\n");
    // Stored text naming an unregistered class throws an Exception, and so do bytes that are not
    // stored text at all.
    EXPECT_THROW(Clipboard()->GetComponent(&Target, nullptr), Exception);
    Clipboard()->SetAsBytes(static_cast<WORD>(CF_COMPONENT()), "\x01\x02 not a form");
    EXPECT_THROW(Clipboard()->GetComponent(&Target, nullptr), Exception);
}

} // namespace
