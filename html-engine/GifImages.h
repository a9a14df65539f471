// Animated GIFs in the HTML view: our own decoder for every image of a GIF file, the composite
// picture an animation shows (with its mask when any frame is transparent), and the stepping of
// the animation on the document's timer. Files with a single image are left to the image loader.
//
// The decoder reads untrusted bytes: every read is checked against the end of the data, the
// LZW tables never overrun, and sizes are capped (see the limits below) so that a small file
// cannot make us allocate without bound.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCell;
class TSectionList;
class TGIFImage;

// Frames past this many are not read (the file plays with the first ones).
constexpr int MaxGifFrames = 256;
// A frame or logical screen wider or higher than MaxGifSide, or with more than MaxGifPixels
// pixels, or frames adding up to more than MaxGifTotalPixels, make the read fail: the loader then
// decodes the file the ordinary way.
constexpr int MaxGifSide = 32768;
constexpr std::int64_t MaxGifPixels = std::int64_t(64) << 20;
constexpr std::int64_t MaxGifTotalPixels = std::int64_t(128) << 20;
// An animation whose logical screen (widened to cover its frames) has more pixels than this is
// refused as a broken picture. Its surfaces cover only the frames, but a file can spread two tiny
// frames over opposite corners of a screen it declares: 4096 x 4096 keeps each surface of one
// animation under 64 MB, and no real animation comes near it.
constexpr std::int64_t MaxGifScreenPixels = std::int64_t(1) << 24;

// A read position in the bytes of a GIF file; nothing is ever read at or past End.
struct TGifCursor {
    const std::uint8_t* P = nullptr;
    const std::uint8_t* End = nullptr;
    std::size_t Left() const { return P < End ? std::size_t(End - P) : 0; }
};

// The graphic control extension waiting for the next image (all zero when there is none).
struct TGifControl {
    BYTE Packed = 0;
    WORD Delay = 0; // hundredths of a second
    BYTE TransparentIndex = 0;
};

// Buffers of a read in progress.
struct TGifReadBuffers;

// One image of an animated GIF. Once read, the frames belong to the image that read them and
// every copy of it alike: nothing changes them any more.
class TGIFFrame : public TObject {
public:
    explicit TGIFFrame(TGIFImage* AOwner);
    ~TGIFFrame() override;

    // Decodes the image data at Data (minimum code size, sub-blocks) into Pixels: Width x Height
    // colour indices, top row first; pixels the data does not reach are 0. Data ends up after
    // the image data.
    virtual void DecodeImageData(TGifCursor& Data, std::vector<BYTE>& Pixels);
    // Reads one image at Data (descriptor, local table, image data) with the pending graphic
    // control, and, unless the owner reads header-only, builds its bitmaps. 1: read; 0: the data
    // ends inside the descriptor (no frame); -1: the image breaks a size limit.
    virtual int ReadImageBlock(TGifCursor& Data, const TGifControl& Control);

    int Left = 0, Top = 0, Width = 0, Height = 0;
    int ColorBits = 0; // of the local table; 0 without one
    int Delay = 0;     // milliseconds
    BYTE Disposal = 0; // 0 none, 1 leave in place, 2 restore to background, 3 restore previous
    bool LocalTable = false;
    bool Interlaced = false;
    bool IsTransparent = false;
    BYTE TransparentIndex = 0;
    BYTE TransparentColor[3] = {}; // red, green, blue of the transparent index's entry
    // The frame's own local table, or the global one of the image's frames (768 bytes).
    const BYTE* ColorTable = nullptr;
    // The pixels, transparent ones black; the mask (monochrome, white = transparent) only for a
    // transparent frame. Neither for a frame of width or height 0.
    std::unique_ptr<TBitmap> Image, Mask;
    // The image reading the frame; null once the read is over.
    TGIFImage* Owner = nullptr;
    std::string Comment; // the comment extensions read since the previous image

private:
    void BuildBitmaps(const std::vector<BYTE>& Pixels);
    std::unique_ptr<BYTE[]> FLocalTable;
    std::int64_t FBytes = 0; // of Image and Mask, counted in GifPictureBytes
};

// An animated GIF: its frames, the composite showing the animation's current state, and the
// animation's clock. Frame indices count from 1.
//
// An image and its copies (one per placement in a page) share the decoded frames, and the
// placements that show the same state of the animation share one composite. The composite and
// its mask cover only the frames' extent, not the whole logical screen; they are made when first
// needed, and a placement out of view gives its own up (ReleaseSurfaces).
class TGIFImage : public TPersistent {
public:
    TGIFImage();
    ~TGIFImage() override;

    // Reads the file held in DataStream(): header-only (structure only: no bitmaps, no LZW) or
    // in full. False when the data is not a GIF or breaks a size limit (ScreenTooLarge tells
    // which). The stream is emptied whatever the outcome.
    virtual bool ReadGIFData();
    TMemoryStream* DataStream() { return &FData; }
    void Clear();

    // A new image showing frame 1 and animating on its own; it shares the frames with Source.
    static std::unique_ptr<TGIFImage> Duplicate(const TGIFImage& Source);

    // Paints the current state stretched into (X, Y, W, H) of Canvas; the document and cell
    // give the background under a transparent first frame (either may be null).
    void Draw(TCanvas* Canvas, TSectionList* Document, TCell* Cell, int X, int Y, int W, int H);
    // Shows the next frame once the current frame's delay has passed, invalidating on Window
    // (which may be null) the part of the last drawn rectangle that changes.
    void AnimationStep(HWND Window);
    // Gives up the composite and the background kept for drawing, when the image can make them
    // again as they are (it shows a state that plain stepping reaches).
    void ReleaseSurfaces();

    // Milliseconds until the next step is due; 0 when it is.
    DWORD DueIn() const;
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value);
    int CurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int Index);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }

    // Copies of frame 1's image and mask, made once and kept; null when there is none.
    TBitmap* GetBitmap();
    TBitmap* GetMask();

    bool IsAnimated() const { return FAnimated; }
    bool Empty() const { return FEmpty; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int FrameCount() const;
    TGIFFrame* Frame(int Index) const;
    // 0: endless; without the looping extension the animation plays once.
    int LoopCount() const { return FLoopCount; }
    bool IsTransparent() const { return FTransparent; }
    int ColorBits() const { return FColorBits; }
    const BYTE* GlobalTable() const;
    // The last read failed because the logical screen is larger than MaxGifScreenPixels.
    bool ScreenTooLarge() const { return FScreenTooLarge; }
    // The composite and its mask (white = transparent), for looking at their pixels; made when
    // asked for, null before a full read. They cover FramesExtent(), which is the whole logical
    // screen whenever frames cover it.
    HDC CompositeDC();
    HDC CompositeMaskDC();
    // The frames' extent on the logical screen: the union of the frames that have pixels.
    RECT FramesExtent() const;

    bool HeaderOnly = false;
    int Speed = 100; // percent: frame delays are scaled by 100 / Speed
    // Cleared by the document before each paint and set when the image is drawn (Draw clears
    // it again when the picture lies out of view); only images drawn in the last paint are
    // stepped.
    bool Shown = false;
    // Made by Duplicate: the image object owns it (a loaded image belongs to the image cache).
    bool IsCopy = false;

private:
    struct TSurface;
    struct TState;
    struct TShared;
    friend class TGIFFrame;
    void ClearState();
    void Join(std::shared_ptr<TShared> Shared);
    bool Wants(const TState& State) const;
    bool OthersNeed(const TState& State) const;
    TState* Surfaces();
    std::shared_ptr<TState> NewState() const;
    static std::shared_ptr<TState> CopyState(const TState& Source);
    std::shared_ptr<TState> MakeState(int Index);
    void StepTo(TState& State, int Index);
    RECT TouchedBy(int From, int To) const;
    RECT ShowFrame(int Index);
    RECT StepState(TState& State, int From, int To, bool Measure);
    void ComposeFrame(TState& State, int Index);
    void DisposeFrame(TState& State, int Index);
    void DrawOverBackground(HDC DC, const RECT& FramesAt, const RECT& Seen, TSectionList* Document,
                            TCell* Cell, int X, int Y, int W, int H);
    void PaintBackground(HDC Target, const RECT& Area, int OrgX, int OrgY, TSectionList* Document,
                         TCell* Cell);
    DWORD DelayOf(int Index) const;

    bool FAnimated = false;
    int FCurrentFrame = 1; // the frame on show
    bool FEmpty = true;
    int FWidth = 0, FHeight = 0;
    int FLoopCount = 1;
    bool FTransparent = false;
    bool FVisible = true;
    int FColorBits = 0;
    bool FScreenTooLarge = false;
    std::shared_ptr<TShared> FShared;
    // The composite on show (shared with the placements in the same state); null until needed.
    std::shared_ptr<TState> FState;
    // The composite is the one plain stepping from frame 1 reaches at the current frame (a jump
    // with SetCurrentFrame can make another), so it can be shared, given up and made again.
    bool FCanonical = true;
    // The background under a transparent first frame, with the frames drawn over it since the
    // cycle began: the part of the drawn picture that shows frames and can be seen, at FWorkRect
    // (relative to the picture's top left).
    std::unique_ptr<TSurface> FWork;
    RECT FWorkRect{};
    bool FBackgroundNeeded = false;
    // What the steps changed on the composite since the background was last rebuilt.
    RECT FCycleChange{};
    // The kept background takes the whole composite at the next draw, not only the part that
    // paint draws: the composite changed without asking for the changed parts to be painted.
    bool FApplyAll = true;
    std::unique_ptr<TBitmap> FBitmap, FMask;
    bool FAnimate = false;
    RECT FLastRect{};
    int FLoopsDone = 1;
    TMemoryStream FData;
    DWORD FLastStepTime = 0, FCurrentDelay = 0;
    std::int64_t FPixelsRead = 0;              // frame pixels of the read in progress
    std::unique_ptr<TGifReadBuffers> FBuffers; // only while reading
};

// The bytes the pictures of every animated GIF hold now: the decoded frames (once for an image
// and its copies), the composites and the backgrounds kept for drawing.
std::int64_t GifPictureBytes();

// For data that sniffs as GIF: an animated GIF read in full, or null. NotAnimated stays true
// when the data is not a GIF, holds one image, or breaks a frame size limit (the caller decodes
// it itself); it is false when the animation's logical screen is too large or a full read of an
// animated file failed (the picture is broken).
std::unique_ptr<TGIFImage> LoadAnimatedGifStream(TStream* Stream, bool& NotAnimated);
std::unique_ptr<TGIFImage> LoadAnimatedGifFile(const std::string& FileName, bool& NotAnimated);

// Every image of a GIF file as colour indices, read by the same code as the animation (the same
// limits, the same end of reading), for checks and tools that need the raw pixels.
struct TGifRaster {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    bool LocalTable = false;
    int ColorBits = 0;
    int Disposal = 0;
    int Delay = 0; // milliseconds
    bool Transparent = false;
    BYTE TransparentIndex = 0;
    std::string Comment;
    std::vector<BYTE> Pixels; // Width x Height, top row first
};
struct TGifRasters {
    int ScreenWidth = 0, ScreenHeight = 0; // as the file gives them
    int GlobalBits = 0;                    // 0: no global table
    int LoopCount = 1;
    std::vector<TGifRaster> Frames;
};
// False when the data is not a GIF or breaks a size limit.
bool ReadGifRasters(const void* Data, std::size_t Size, TGifRasters& Out);
