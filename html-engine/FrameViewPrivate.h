// What the files of the frame viewer share: names of frame sources and the bookkeeping of the
// master set's frame names. Not for use outside the FrameView unit.
#pragma once

#include "html-engine/FrameView.h"
#include "platform/rtl/SysUtils.h"

#include <string>

namespace frames {

inline std::string Extension(const std::string& Name)
{
    return LowerCase(ExtractFileExt(Name)).substr(0, 5);
}

inline bool IsImageName(const std::string& Name)
{
    const std::string E = Extension(Name);
    return E == ".gif" || E == ".jpg" || E == ".jpeg" || E == ".bmp" || E == ".png";
}

inline bool IsTextName(const std::string& Name)
{
    return Extension(Name) == ".txt";
}

// Splits "name#dest" at the first "#"; Dest keeps its "#".
inline void SplitAnchor(const std::string& Name, std::string& File, std::string& Dest)
{
    const std::size_t Hash = Name.find('#');
    File = Name.substr(0, Hash);
    Dest = Hash == std::string::npos ? std::string() : Name.substr(Hash);
}

inline bool IsFramesetSource(const TFrameSource& S)
{
    THtmlParser Parser;
    return Parser.IsFramesetDocument(S.Kind, S.FileName, S.Strings, S.Buffer, S.Size, S.Stream);
}

// By object: another frame of the same name keeps its entry.
inline void ForgetName(TFrameSet* Master, TFrame* Frame)
{
    TStringList& Names = Master->NamedFrames;
    for (int I = Names.Count() - 1; I >= 0; --I)
        if (Names.Objects(I) == Frame)
            Names.Delete(I);
}

} // namespace frames
