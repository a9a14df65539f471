/*
 * Runtime helpers for numbers and strings. They parse integers and floats, reporting the 1-based
 * position of the first bad character, and turn numbers into text. A printf-like Format takes
 * TVarRec arguments, and FormatFloat lays numbers out in picture sections. Also here are 1-based
 * string routines and a last-in-first-out list of exit routines. Float output starts in ToDecimal,
 * which lets snprintf produce up to 15 significant digits; where a fixed number of decimals is
 * wanted, RoundDecimal then cuts them half away from zero. Separators come from FormatSettings()
 * on every call, and failed conversions either return a code, fall back to a default or throw
 * EConvertError.
 */
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

void Abort()
{
    throw EAbort("Operation aborted");
}

namespace {

// Every byte at or below the space counts as blank, control characters and NUL included; UTF-8
// bytes are above 127 and never blank.
bool IsBlank(unsigned char c)
{
    return c <= ' ';
}
// Only ASCII letters change, so multibyte UTF-8 sequences pass through untouched and the length
// never changes.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The message quotes the whole input, not just the failing part.
[[noreturn]] void InvalidInteger(const std::string& S)
{
    throw EConvertError("'" + S + "' is not a valid integer value");
}

// The integer reader behind Val and StrToInt. Leading blanks, then a sign, then decimal digits or
// "$"/"0x" hexadecimal. Hexadecimal may fill all Bits (wrapping into the negative range), decimal
// must fit the signed range. Returns the 1-based position of the failing character, 0 when fine.
int ReadInteger(const std::string& S, std::int64_t& Value, int Bits)
{
    // Value is zeroed here and assigned only at the end, so every failing return leaves it 0.
    Value = 0;
    std::size_t i = 0, n = S.size();
    // Only spaces are skipped, not tabs; trailing blanks are not skipped and count as invalid
    // characters.
    while (i < n && S[i] == ' ')
        ++i;
    bool negative = false;
    // At most one sign, which may come before a hex prefix too, as in "-$10"; it is applied only
    // after all digits are read.
    if (i < n && (S[i] == '-' || S[i] == '+'))
        negative = S[i++] == '-';
    bool hex = false;
    if (i < n && S[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing after the sign or prefix fails one past the end: "" gives 1, "-" gives 2 and "$"
    // gives 2.
    if (i >= n)
        return static_cast<int>(i) + 1;
    // Shifting 1 by 64 is undefined, so the 64-bit maximum is taken directly. For Bits 32 this
    // gives unsignedMax 0xFFFFFFFF and signedMax 0x7FFFFFFF.
    const std::uint64_t unsignedMax =
        Bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t(1) << Bits) - 1;
    const std::uint64_t signedMax = unsignedMax >> 1;
    std::uint64_t acc = 0;
    for (; i < n; ++i) {
        const char c = S[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return static_cast<int>(i) + 1;
        if (hex) {
            // If acc already has bits above unsignedMax >> 4, one more shift would lose them. With
            // Bits 32 the ninth significant hex digit fails.
            if (acc > (unsignedMax >> 4))
                return static_cast<int>(i) + 1;
            acc = (acc << 4) | static_cast<unsigned>(digit);
        } else {
            // A negative decimal may reach one past signedMax. The test keeps acc * 10 + digit
            // within limit. For "2147483648" at Bits 32 the last step has acc 214748364 against
            // (2147483647 - 8) / 10 = 214748363, so it fails at position 10; with a leading '-'
            // the bound is 214748364 and the value is accepted.
            const std::uint64_t limit = negative ? signedMax + 1 : signedMax;
            if (acc > (limit - digit) / 10)
                return static_cast<int>(i) + 1;
            acc = acc * 10 + static_cast<unsigned>(digit);
        }
    }
    // With Bits 32, "$FFFFFFFF" leaves acc 4294967295; subtracting 2^32 in unsigned arithmetic
    // gives the pattern of -1. At 64 bits the subtraction leaves acc as it is, and the cast below
    // already reads it as negative.
    if (hex && acc > signedMax) // wraps, as a full-width hexadecimal constant does
        acc = acc - unsignedMax - 1;
    std::int64_t v = static_cast<std::int64_t>(acc);
    // Negating in unsigned arithmetic lets the decimal limit 2^(Bits-1) become the most negative
    // value without signed overflow.
    if (negative)
        v = static_cast<std::int64_t>(0 - acc);
    Value = v;
    return 0;
}

// A finite double as decimal digits: value = 0.Digits x 10^Exponent, Digits without trailing
// zeros (empty for zero), with 15 significant digits as the classic conversions use.
struct TDecimal {
    // True only for nonzero negatives; negative zero stays false, so "-0" never appears.
    bool Negative = false;
    std::string Digits;
    // Position of the decimal point relative to Digits: 123.45 is "12345" with Exponent 3, and
    // 0.05 is "5" with Exponent -1.
    int Exponent = 0;
};

// Significant must be at least 1, and the callers keep it within 18 so the text fits buf. Rounding
// to that many digits is done by snprintf on the binary value; for example, 123.45 prints as
// "1.23450000000000e+02", which becomes Digits "12345" and Exponent 3.
TDecimal ToDecimal(double Value, int Significant = 15)
{
    TDecimal d;
    d.Negative = std::signbit(Value) && Value != 0;
    if (Value == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", Significant - 1, std::fabs(Value));
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.Digits += *p;
    // The printed exponent belongs to the form d.ddd, and adding 1 moves it to the 0.ddd form that
    // TDecimal uses.
    d.Exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    return d;
}

// Rounds half away from zero so that Decimals digits remain after the point.
void RoundDecimal(TDecimal& d, int Decimals)
{
    // keep is how many digits remain. "12345" with Exponent 3 and Decimals 1 gives keep 4; the
    // digit there is '5', so the result is "1235", that is 123.5.
    const long keep = static_cast<long>(d.Exponent) + Decimals;
    // A negative keep means the value lies below half a unit of the last kept place. For example,
    // 0.0009 with Decimals 2 has Exponent -3 and keep -1, so it becomes zero.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    if (static_cast<std::size_t>(keep) >= d.Digits.size())
        return;
    const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        long i = keep - 1;
        // The carry turns trailing 9s into 0s; if it runs off the front, a new leading 1 raises
        // the exponent. 9.996 with 2 decimals is "9996" with keep 3; it becomes "000", then "1000"
        // with Exponent 2, and after trimming "1", that is 10.00. keep 0 takes the same path, so
        // 0.006 with 2 decimals becomes "1" with Exponent -1, that is 0.01.
        while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9') {
            d.Digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
}

// Positions outside Digits read as '0', so callers can ask for leading zeros after the point
// (negative Index) or trailing zeros past the last digit without checking bounds.
char DigitAt(const TDecimal& d, long Index) // Index 0 = first digit of Digits
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= d.Digits.size())
        return '0';
    return d.Digits[static_cast<std::size_t>(Index)];
}

std::string GroupThousands(const std::string& IntDigits, char Separator)
{
    std::string out;
    const std::size_t n = IntDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of 3:
        // "1234567" gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += Separator;
        out += IntDigits[i];
    }
    return out;
}

// Fixed notation with exactly Decimals digits after the point; Thousands groups the integer part.
std::string FixedText(double Value, int Decimals, bool Thousands)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    const TFormatSettings& fs = FormatSettings();
    TDecimal d = ToDecimal(Value);
    RoundDecimal(d, Decimals);
    std::string intPart;
    // A value below 1 has Exponent 0 or less, so this loop adds nothing and the part becomes "0".
    for (long i = 0; i < d.Exponent; ++i)
        intPart += DigitAt(d, i);
    if (intPart.empty())
        intPart = "0";
    // The sign is dropped when rounding left no digits, so -0.001 with 2 decimals prints as
    // "0.00". -1234.567 with 2 decimals and Thousands rounds to "123457" with Exponent 4 and
    // prints "-1,234.57" when the separators are ',' and '.'.
    std::string out = (d.Negative && !d.Digits.empty()) ? "-" : "";
    out += Thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
    if (Decimals > 0) {
        out += fs.DecimalSeparator;
        for (int i = 0; i < Decimals; ++i)
            out += DigitAt(d, d.Exponent + i);
    }
    return out;
}

// Scientific notation "d.dddE+ddd" with Precision significant digits, as %e writes it.
std::string ScientificText(double Value, int Precision, int ExpDigits, bool ExpSignAlways)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    Precision = std::clamp(Precision, 1, 18);
    // Digits past the fifteenth come out as '0' from DigitAt; they are not computed.
    TDecimal d = ToDecimal(Value, std::min(Precision, 15));
    std::string out = d.Negative ? "-" : "";
    // A zero value has no digits; it uses exponent 0 and prints as zeros. Otherwise 12345.678 with
    // Precision 4 gives Digits "1235" and Exponent 5, and with ExpDigits 3 and the sign forced it
    // prints "1.235E+004".
    const int exp = d.Digits.empty() ? 0 : d.Exponent - 1;
    out += DigitAt(d, 0);
    if (Precision > 1) {
        out += FormatSettings().DecimalSeparator;
        for (int i = 1; i < Precision; ++i)
            out += DigitAt(d, i);
    }
    out += 'E';
    if (exp < 0)
        out += '-';
    else if (ExpSignAlways)
        out += '+';
    std::string e = std::to_string(std::abs(exp));
    while (static_cast<int>(e.size()) < ExpDigits)
        e.insert(e.begin(), '0');
    return out + e;
}

// The general form: fixed when the value's integer digits fit Precision and it is not tiny,
// otherwise scientific; trailing zeros dropped.
std::string GeneralText(double Value, int Precision)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    // Rounding to Precision digits is left to snprintf inside ToDecimal; no RoundDecimal is used
    // here.
    Precision = std::clamp(Precision, 1, 15);
    TDecimal d = ToDecimal(Value, Precision);
    if (d.Digits.empty())
        return "0";
    const char sep = FormatSettings().DecimalSeparator;
    std::string out = d.Negative ? "-" : "";
    // Scientific form applies when the integer digits exceed Precision or the value is below
    // 0.0001. 1e20 at 15 digits is "1E20" and 0.000001 is "1E-6", but 0.00001 (Exponent -4) stays
    // fixed. The exponent has no '+' and no zero padding.
    if (d.Exponent > Precision || d.Exponent < -4) {
        out += d.Digits[0];
        if (d.Digits.size() > 1) {
            out += sep;
            out += d.Digits.substr(1);
        }
        const int exp = d.Exponent - 1;
        out += 'E';
        if (exp < 0)
            out += '-';
        return out + std::to_string(std::abs(exp));
    }
    if (d.Exponent <= 0) {
        out += '0';
        out += sep;
        // -Exponent zeros follow the point: 0.00123 has Exponent -2 and gives "0.00123".
        out.append(static_cast<std::size_t>(-d.Exponent), '0');
        return out + d.Digits;
    }
    for (long i = 0; i < d.Exponent; ++i)
        out += DigitAt(d, i);
    if (static_cast<long>(d.Digits.size()) > d.Exponent) {
        out += sep;
        out += d.Digits.substr(static_cast<std::size_t>(d.Exponent));
    }
    return out;
}

// Number of UTF-8 characters (lead bytes) in S.
std::size_t Utf8Length(const std::string& S)
{
    // Each byte that is not a continuation byte (10xxxxxx) counts as one character, so a malformed
    // byte counts as a character of its own.
    std::size_t n = 0;
    for (unsigned char c : S)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first Count characters of S, never splitting a UTF-8 sequence.
std::string Utf8Prefix(const std::string& S, std::size_t Count)
{
    std::size_t chars = 0, i = 0;
    for (; i < S.size(); ++i) {
        if ((static_cast<unsigned char>(S[i]) & 0xC0) != 0x80) {
            // The stop is at the lead byte of the character after the Count-th one, so the last
            // kept character keeps all its continuation bytes. Count 0 gives "".
            if (chars == Count)
                break;
            ++chars;
        }
    }
    return S.substr(0, i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStr(std::int64_t Value)
{
    return std::to_string(Value);
}

std::string IntToHex(std::int64_t Value, int Digits)
{
    char buf[32];
    // The value is printed as an unsigned 64-bit pattern, so -1 gives sixteen 'F's. Digits is a
    // minimum width; longer results are never cut.
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(Value));
    std::string s = buf;
    if (static_cast<int>(s.size()) < Digits)
        s.insert(0, static_cast<std::size_t>(Digits) - s.size(), '0');
    return s;
}

void Val(const std::string& S, std::int64_t& Value, int& Code)
{
    // Code is 0 on success, or otherwise the 1-based position of the first bad character.
    Code = ReadInteger(S, Value, 64);
}

void Val(const std::string& S, int& Value, int& Code)
{
    std::int64_t v = 0;
    // Reading with 32 bits gives hex wrapping at the int width ("$FFFFFFFF" is -1) and the decimal
    // range of int, so the cast below cannot lose bits.
    Code = ReadInteger(S, v, 32);
    Value = Code == 0 ? static_cast<int>(v) : 0;
}

bool TryStrToInt(const std::string& S, int& Value)
{
    int code = 0;
    Val(S, Value, code);
    return code == 0;
}

int StrToInt(const std::string& S)
{
    int v = 0;
    // Leading spaces are allowed but trailing ones are not; StrToInt(" 12") is 12, while "12 "
    // throws.
    if (!TryStrToInt(S, v))
        InvalidInteger(S);
    return v;
}

std::int64_t StrToInt64(const std::string& S)
{
    std::int64_t v = 0;
    int code = 0;
    Val(S, v, code);
    if (code != 0)
        InvalidInteger(S);
    return v;
}

int StrToIntDef(const std::string& S, int Default)
{
    int v = 0;
    return TryStrToInt(S, v) ? v : Default;
}

int MulDiv(int Number, int Numerator, int Denominator)
{
    // Both a zero denominator and a quotient outside int give -1.
    if (Denominator == 0)
        return -1;
    // The product of two ints always fits in 64 bits, so only the quotient can overflow.
    const std::int64_t product = static_cast<std::int64_t>(Number) * Numerator;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(Denominator)) / 2;
    // Half away from zero: move the product away from zero by half the divisor, then truncate.
    const std::int64_t adjusted = product < 0 ? product - half : product + half;
    // Integer division truncates toward zero, and the shift by half the divisor before it rounds
    // halves outward. MulDiv(5, 3, 2) is 16 / 2 = 8, MulDiv(-5, 3, 2) is -16 / 2 = -8, and
    // MulDiv(10, 1, 3) is 11 / 3 = 3. The same holds for a negative divisor: 16 / -2 = -8.
    const std::int64_t result = adjusted / Denominator;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

// ---------------------------------------------------------------------------------------------
// Floating point

void Val(const std::string& S, double& Value, int& Code)
{
    // Accepted input: leading spaces, an optional sign, digits with an optional '.' and fraction
    // that have at least one digit in total, then an optional exponent that must have digits. Only
    // '.' is a point here. Value is 0 whenever Code is not 0.
    Value = 0;
    std::size_t i = 0, n = S.size();
    while (i < n && S[i] == ' ')
        ++i;
    const std::size_t start = i;
    if (i < n && (S[i] == '+' || S[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(S[i]))) {
        ++i;
        digits = true;
    }
    if (i < n && S[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(S[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        Code = static_cast<int>(i) + 1;
        return;
    }
    if (i < n && (S[i] == 'e' || S[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (S[j] == '+' || S[j] == '-'))
            ++j;
        // An 'e' without exponent digits fails at the first place a digit was needed: "1e" gives
        // Code 3 and "1e+" gives Code 4.
        if (j >= n || !std::isdigit(static_cast<unsigned char>(S[j]))) {
            Code = static_cast<int>(j) + 1;
            return;
        }
        while (j < n && std::isdigit(static_cast<unsigned char>(S[j])))
            ++j;
        i = j;
    }
    // Trailing characters fail at their own position: "1.5x" gives Code 4.
    if (i < n) {
        Code = static_cast<int>(i) + 1;
        return;
    }
    // The text has been checked already, so strtod's end pointer is not needed. An out-of-range
    // exponent can still give an infinite Value with Code 0.
    Value = std::strtod(S.substr(start, i - start).c_str(), nullptr);
    Code = 0;
}

bool TryStrToFloat(const std::string& S, double& Value)
{
    // The user's decimal separator is accepted along with ".", and blanks around the number.
    std::string t = Trim(S);
    const char sep = FormatSettings().DecimalSeparator;
    // The '.' stays valid, so with ',' as separator both "1,5" and "1.5" read as 1.5.
    if (sep != '.')
        std::replace(t.begin(), t.end(), sep, '.');
    int code = 0;
    Val(t, Value, code);
    // Values too large for a double, such as "1e999", are rejected here although Val accepted
    // them.
    if (code != 0 || t.empty() || !std::isfinite(Value)) {
        Value = 0;
        return false;
    }
    return true;
}

double StrToFloat(const std::string& S)
{
    double v = 0;
    if (!TryStrToFloat(S, v))
        throw EConvertError("'" + S + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::string& S, double Default)
{
    double v = 0;
    return TryStrToFloat(S, v) ? v : Default;
}

std::string FloatToStr(double Value)
{
    // 15 significant digits in general form: 0.1 gives "0.1" and 1e16 gives "1E16".
    return GeneralText(Value, 15);
}

namespace {

// Splits a format into its sections at ';' outside quotes (at most three); answers their number.
int SplitSections(const std::string& Fmt, std::string (&sections)[3])
{
    // sections must come in empty, because characters are appended. Quote characters stay in the
    // section text so that the later passes still see literals. Text after a third ';' is dropped,
    // and "#;;" gives 3 with two empty sections.
    int count = 1;
    char quote = 0;
    for (char c : Fmt) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            if (count == 3)
                break;
            ++count;
            continue;
        }
        sections[count - 1] += c;
    }
    return count;
}

// One section of a FormatFloat format: placeholder counts and flags.
struct TPicture {
    // For "#,##0.0#", IntDigits is 4, IntZeros 1, FracDigits 2 and FracZeros 1. IntZeros is the
    // least integer width, and FracZeros the least number of fraction digits kept after trimming
    // zeros.
    int IntDigits = 0, IntZeros = 0, FracZeros = 0, FracDigits = 0;
    bool Thousands = false, Point = false, Exp = false, ExpPlus = false;
    // Number of '0's after E+ or E-; it sets the least exponent width.
    int ExpDigits = 0;
    int FirstIntZero = -1; // index among integer placeholders of the first '0'
};

TPicture AnalysePicture(const std::string& s)
{
    TPicture p;
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (p.Exp) {
            // Characters after the exponent are literals.
        } else if (c == '0' || c == '#') {
            // FracZeros records the position of the last '0', so a '#' between zeros still counts
            // toward the kept digits.
            if (p.Point) {
                ++p.FracDigits;
                if (c == '0')
                    p.FracZeros = p.FracDigits;
            } else {
                if (c == '0' && p.FirstIntZero < 0)
                    p.FirstIntZero = p.IntDigits;
                ++p.IntDigits;
            }
        } else if (c == '.') {
            p.Point = true;
        } else if (c == ',') {
            // A ',' anywhere outside quotes and before the exponent turns grouping on for the
            // whole integer part.
            p.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            p.Exp = true;
            p.ExpPlus = s[i + 1] == '+';
            std::size_t j = i + 2;
            while (j < s.size() && s[j] == '0') {
                ++p.ExpDigits;
                ++j;
            }
            // Backing up one lets the loop's ++i land on the first character after the exponent
            // zeros.
            i = j - 1;
        }
    }
    if (p.FirstIntZero >= 0)
        p.IntZeros = p.IntDigits - p.FirstIntZero;
    return p;
}

// The digits to place: the integer part (grouped when the picture says so), the fraction and
// the exponent.
struct TFloatDigits {
    std::string intText, fracText, expText;
};

TFloatDigits PlaceDigits(double Value, const TPicture& pic, const TFormatSettings& fs)
{
    TFloatDigits r;
    std::string& intText = r.intText;
    std::string& fracText = r.fracText;
    std::string& expText = r.expText;
    TDecimal d = ToDecimal(std::fabs(Value));
    if (pic.Exp) {
        // The significant digits equal the number of placeholders, capped at 15. For "0.00E+00"
        // and 1234.5 this is 3, giving Digits "123" with Exponent 4.
        const int sig = std::max(1, std::min(pic.IntDigits + pic.FracDigits, 15));
        d = ToDecimal(std::fabs(Value), sig);
        const int intCount = std::max(pic.IntDigits, 1);
        // The exponent leaves intCount digits before the point: "00.0E+0" with 1234.5 puts "12"
        // before the point and "3" after it, with exponent 4 - 2 = 2.
        int exp = d.Digits.empty() ? 0 : d.Exponent - intCount;
        for (int i = 0; i < intCount; ++i)
            intText += DigitAt(d, i);
        // Leading '#' placeholders do not show zeros.
        std::size_t strip = 0;
        // Digits begin with '0' only for a zero value. The zeros are cut down to the number of '0'
        // placeholders, keeping at least one: "##0.0E+0" shows "0" rather than "000".
        while (strip + 1 < intText.size() && intText[strip] == '0' &&
               static_cast<int>(intText.size() - strip) > std::max(pic.IntZeros, 1))
            ++strip;
        intText.erase(0, strip);
        for (int i = 0; i < pic.FracDigits; ++i)
            fracText += DigitAt(d, intCount + i);
        std::string e = std::to_string(std::abs(exp));
        while (static_cast<int>(e.size()) < pic.ExpDigits)
            e.insert(e.begin(), '0');
        expText = (exp < 0 ? "-" : (pic.ExpPlus ? "+" : "")) + e;
    } else {
        // Without an exponent the digits are rounded to the fraction placeholders; a value below 1
        // then has no integer digits, so "#.##" gives ".5" for 0.5 while "0.##" gives "0.5".
        RoundDecimal(d, pic.FracDigits);
        for (long i = 0; i < d.Exponent; ++i)
            intText += DigitAt(d, i);
        if (static_cast<int>(intText.size()) < pic.IntZeros)
            intText.insert(0, static_cast<std::size_t>(pic.IntZeros) - intText.size(), '0');
        for (int i = 0; i < pic.FracDigits; ++i)
            fracText += DigitAt(d, d.Exponent + i);
    }
    // Trailing zeros are trimmed back to the '0' placeholders only: 1.5 with "0.0##" has fraction
    // "500", which becomes "5".
    while (static_cast<int>(fracText.size()) > pic.FracZeros && !fracText.empty() && fracText.back() == '0')
        fracText.pop_back();
    if (pic.Thousands)
        intText = GroupThousands(intText, fs.ThousandSeparator);
    return r;
}

// Lays the digits out where the section's placeholders are; literals stay in place.
std::string LayOut(const std::string& section, const TPicture& pic, const TFloatDigits& digits, bool minus,
                   const TFormatSettings& fs)
{
    const std::string& intText = digits.intText;
    const std::string& fracText = digits.fracText;
    const std::string& expText = digits.expText;
    // The minus sign goes before everything, any leading literals included.
    std::string out = minus ? "-" : "";
    bool intDone = false, pointDone = false;
    std::size_t fracPos = 0;
    char quote = 0;
    bool afterExp = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (afterExp) {
            out += c;
            continue;
        }
        const bool intPlaceholder = !pointDone && (c == '0' || c == '#' || c == ',');
        // All integer placeholders and commas before the point together receive the whole integer
        // text once, at the first of them; the others print nothing.
        if (intPlaceholder) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            continue;
        }
        if (c == '.') {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            if (!pointDone) {
                pointDone = true;
                // The separator is printed only when fraction digits are left after trimming, so 2
                // with "0.##" prints "2".
                if (!fracText.empty())
                    out += fs.DecimalSeparator;
            }
            continue;
        }
        if (pointDone && (c == '0' || c == '#')) {
            // Each fraction placeholder takes the next digit, and placeholders past the trimmed
            // digits print nothing.
            if (fracPos < fracText.size())
                out += fracText[fracPos];
            ++fracPos;
            continue;
        }
        if (pic.Exp && (c == 'E' || c == 'e') && i + 1 < section.size() &&
            (section[i + 1] == '+' || section[i + 1] == '-')) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            // The letter keeps the case used in the section; the sign and the padded digits come
            // from expText, and the '0's of the section are skipped.
            out += c;
            out += expText;
            i += 2;
            while (i < section.size() && section[i] == '0')
                ++i;
            --i;
            // Unquoted characters after the exponent are copied as they stand, even '0' and '#';
            // quoted ones still lose their quotes.
            afterExp = true;
            continue;
        }
        out += c;
    }
    if (!intDone && (pic.IntDigits > 0 || pic.Point))
        out += intText;
    return out;
}

} // namespace

std::string FormatFloat(const std::string& Fmt, double Value)
{
    // With no format, or with NaN or infinity, the result is the same as FloatToStr.
    if (Fmt.empty() || std::isnan(Value) || std::isinf(Value))
        return FloatToStr(Value);
    std::string sections[3];
    const int count = SplitSections(Fmt, sections);

    int which = 0;
    bool minus = false;
    const TPicture first = AnalysePicture(sections[0]);
    {
        // The section is chosen by the value as it will be shown (rounded).
        TDecimal probe = ToDecimal(Value);
        // The choice uses the first section's fraction placeholders even when another section ends
        // up used. A format with an exponent does no rounding here.
        if (!first.Exp)
            RoundDecimal(probe, first.FracDigits);
        const bool zero = probe.Digits.empty();
        // With "#,##0.00;(#,##0.00);Zero", -0.004 rounds to zero and prints "Zero", and -1234.5
        // uses the second section and prints "(1,234.50)". A negative value prints with no minus
        // of its own there, because the second section supplies its own sign text.
        if (zero && count >= 3 && !sections[2].empty())
            which = 2;
        else if (!zero && Value < 0 && count >= 2 && !sections[1].empty())
            which = 1;
        else
            minus = !zero && Value < 0;
    }
    const std::string& section = sections[which];
    const TPicture pic = which == 0 ? first : AnalysePicture(section);
    const TFormatSettings& fs = FormatSettings();

    const TFloatDigits digits = PlaceDigits(Value, pic, fs);
    return LayOut(section, pic, digits, minus, fs);
}

// ---------------------------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void BadFormat(const std::string& Fmt)
{
    throw EConvertError("Format '" + Fmt + "' invalid or incompatible with argument");
}

std::string Pad(std::string S, int Width, bool Left)
{
    // Width counts UTF-8 characters, not bytes. Text already as wide as Width is never cut, and a
    // Width of 0 or less adds nothing.
    const std::size_t len = Utf8Length(S);
    if (Width > 0 && len < static_cast<std::size_t>(Width)) {
        const std::size_t fill = static_cast<std::size_t>(Width) - len;
        if (Left)
            S.append(fill, ' ');
        else
            S.insert(0, fill, ' ');
    }
    return S;
}

// The text of one argument converted by type ('d', 'u', 'x', 's', 'f', 'e', 'g', 'n', 'm', 'p')
// with precision (-1: none), before padding.
std::string ArgText(char type, const TVarRec& a, int precision, const std::string& Fmt)
{
    const bool isInt = a.Kind == TVarRec::vtInteger || a.Kind == TVarRec::vtUnsigned;
    std::string text;
    switch (type) {
    case 'd':
    case 'u':
    case 'x': {
        if (!isInt)
            BadFormat(Fmt);
        std::int64_t v = a.VInteger;
        bool negative = false;
        std::string digits;
        if (type == 'd') {
            negative = v < 0;
            // The magnitude is negated in unsigned arithmetic, so the most negative 64-bit value
            // still prints correctly. Precision pads the digits, not the sign: "%.4d" with -5
            // gives "-0005".
            digits =
                std::to_string(negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
        } else {
            // Negative values print as their 32-bit pattern when they fit it.
            std::uint64_t u = static_cast<std::uint64_t>(v);
            // A negative vtInteger within the 32-bit range prints as its 32-bit pattern, so -1
            // gives "FFFFFFFF" for 'x' and "4294967295" for 'u'; smaller values print as the full
            // 64-bit pattern.
            if (a.Kind == TVarRec::vtInteger && v < 0 && v >= std::numeric_limits<std::int32_t>::min())
                u = static_cast<std::uint32_t>(v);
            char buf[32];
            std::snprintf(buf, sizeof buf, type == 'u' ? "%llu" : "%llX", static_cast<unsigned long long>(u));
            digits = buf;
        }
        if (precision > 0 && static_cast<int>(digits.size()) < precision)
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        text = negative ? "-" + digits : digits;
        break;
    }
    case 's':
        if (a.Kind != TVarRec::vtString && a.Kind != TVarRec::vtChar)
            BadFormat(Fmt);
        // vtChar is read from VString just like vtString. A precision cuts to that many UTF-8
        // characters.
        text = precision >= 0 ? Utf8Prefix(a.VString, static_cast<std::size_t>(precision)) : a.VString;
        break;
    case 'f':
    case 'e':
    case 'g':
    case 'n':
    case 'm': {
        if (a.Kind != TVarRec::vtExtended && !isInt)
            BadFormat(Fmt);
        const double v =
            a.Kind == TVarRec::vtExtended
                ? a.VExtended
                : (a.Kind == TVarRec::vtUnsigned ? static_cast<double>(static_cast<std::uint64_t>(a.VInteger))
                                                 : static_cast<double>(a.VInteger));
        // 'f' defaults to 2 decimals and stops at 18, while 'n' and 'm' group thousands in the
        // same way. 'e' with no precision prints 15 digits with a signed 3-digit exponent, so
        // 1234.5 gives "1.23450000000000E+003". Integer arguments are converted to double first.
        if (type == 'f' || type == 'n' || type == 'm')
            text = FixedText(v, precision < 0 ? 2 : std::min(precision, 18), type != 'f');
        else if (type == 'e')
            text = ScientificText(v, precision < 0 ? 15 : precision, 3, true);
        else
            text = GeneralText(v, precision < 0 ? 15 : precision);
        break;
    }
    case 'p': {
        if (a.Kind != TVarRec::vtPointer)
            BadFormat(Fmt);
        // The width is two hex digits per pointer byte, so 16 digits on a 64-bit build.
        text = IntToHex(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.VPointer)),
                        static_cast<int>(sizeof(void*) * 2));
        break;
    }
    default:
        BadFormat(Fmt);
    }
    return text;
}

} // namespace

std::string Format(const std::string& Fmt)
{
    // With no arguments, any conversion throws; only "%%" and literal text succeed.
    return Format(Fmt, {});
}

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args)
{
    const TVarRec* args = Args.begin();
    const std::size_t argCount = Args.size();
    std::size_t next = 0;
    std::string out;
    out.reserve(Fmt.size() + 16);
    const std::size_t n = Fmt.size();
    // Arguments are used in order, and running past the last one throws instead of reading past
    // the list.
    auto takeArg = [&]() -> const TVarRec& {
        if (next >= argCount)
            BadFormat(Fmt);
        return args[next++];
    };
    auto takeInt = [&]() -> int {
        const TVarRec& a = takeArg();
        if (a.Kind != TVarRec::vtInteger && a.Kind != TVarRec::vtUnsigned)
            BadFormat(Fmt);
        return static_cast<int>(a.VInteger);
    };
    std::size_t i = 0;
    while (i < n) {
        const std::size_t pct = Fmt.find('%', i);
        if (pct == std::string::npos) {
            out.append(Fmt, i, std::string::npos);
            break;
        }
        out.append(Fmt, i, pct - i);
        i = pct + 1;
        // A '%' at the very end of Fmt is invalid.
        if (i >= n)
            BadFormat(Fmt);
        if (Fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:] [-] [width] [.precision] type
        auto readNumber = [&](int& Value) -> bool {
            // '*' takes the value from the next argument, which must be an integer.
            if (i < n && Fmt[i] == '*') {
                ++i;
                Value = takeInt();
                return true;
            }
            if (i < n && std::isdigit(static_cast<unsigned char>(Fmt[i]))) {
                long v = 0;
                while (i < n && std::isdigit(static_cast<unsigned char>(Fmt[i]))) {
                    // Literal numbers stop at 2^20, which keeps the accumulation from overflowing.
                    v = std::min<long>(v * 10 + (Fmt[i] - '0'), 1 << 20);
                    ++i;
                }
                Value = static_cast<int>(v);
                return true;
            }
            return false;
        };
        int number = -1;
        bool haveNumber = readNumber(number);
        // "%1:s" moves the argument cursor to index 1 (counting from 0); later specifiers go on
        // from the argument after it.
        if (haveNumber && i < n && Fmt[i] == ':') {
            if (number < 0)
                BadFormat(Fmt);
            next = static_cast<std::size_t>(number);
            ++i;
            haveNumber = false;
        }
        bool left = false;
        // A '-' counts only before the width, so "%-10s" pads on the right.
        if (!haveNumber && i < n && Fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (haveNumber)
            width = number;
        else
            readNumber(width);
        // A negative width from '*' also pads on the right, except -1, which means no width.
        if (width < 0 && width != -1) {
            left = true;
            width = -width;
        }
        int precision = -1;
        if (i < n && Fmt[i] == '.') {
            ++i;
            // A '.' with no number means precision 0, so "%.s" prints nothing and "%.f" prints no
            // decimals. A negative precision from '*' means none.
            precision = 0;
            readNumber(precision);
        }
        if (i >= n)
            BadFormat(Fmt);
        // Type letters are case-insensitive: "%D" acts like "%d". For example, "%-6s|%3d" with
        // "ab" and 7 gives "ab    |  7".
        const char type = AsciiLower(Fmt[i++]);
        const TVarRec& a = takeArg();
        std::string text = ArgText(type, a, precision, Fmt);
        out += Pad(std::move(text), width, left);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Strings

std::string Trim(const std::string& S)
{
    std::size_t b = 0, e = S.size();
    // Trim and its two one-sided forms remove every byte at or below the space, and an all-blank
    // string gives "".
    while (b < e && IsBlank(static_cast<unsigned char>(S[b])))
        ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(S[e - 1])))
        --e;
    return S.substr(b, e - b);
}

std::string TrimLeft(const std::string& S)
{
    std::size_t b = 0;
    while (b < S.size() && IsBlank(static_cast<unsigned char>(S[b])))
        ++b;
    return S.substr(b);
}

std::string TrimRight(const std::string& S)
{
    std::size_t e = S.size();
    while (e > 0 && IsBlank(static_cast<unsigned char>(S[e - 1])))
        --e;
    return S.substr(0, e);
}

std::string UpperCase(const std::string& S)
{
    std::string r = S;
    for (char& c : r)
        c = AsciiUpper(c);
    return r;
}

std::string LowerCase(const std::string& S)
{
    std::string r = S;
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}

std::string AnsiUpperCase(const std::string& S)
{
    // Unlike UpperCase, this one maps non-ASCII letters through the Unicode case rules of QString;
    // the result is UTF-8 again, and its byte length may differ from S.
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())).toUpper().toStdString();
}

std::string AnsiLowerCase(const std::string& S)
{
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())).toLower().toStdString();
}

int CompareStr(const std::string& S1, const std::string& S2)
{
    const std::size_t n = std::min(S1.size(), S2.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The result is the difference of the first unequal bytes, or -1, 0 or 1 by length when
        // one string is a prefix of the other. Callers should rely only on its sign.
        const int d = static_cast<unsigned char>(S1[i]) - static_cast<unsigned char>(S2[i]);
        if (d != 0)
            return d;
    }
    return static_cast<int>(S1.size() > S2.size()) - static_cast<int>(S1.size() < S2.size());
}

int CompareText(const std::string& S1, const std::string& S2)
{
    const std::size_t n = std::min(S1.size(), S2.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Both bytes are folded to upper case, so '_' (0x5F) sorts after 'a', which compares as
        // 'A' (0x41).
        const int d =
            static_cast<unsigned char>(AsciiUpper(S1[i])) - static_cast<unsigned char>(AsciiUpper(S2[i]));
        if (d != 0)
            return d;
    }
    return static_cast<int>(S1.size() > S2.size()) - static_cast<int>(S1.size() < S2.size());
}

bool SameText(const std::string& S1, const std::string& S2)
{
    // Unequal sizes answer false before any comparison.
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int AnsiCompareText(const std::string& S1, const std::string& S2)
{
    const QString a = QString::fromUtf8(S1.data(), static_cast<qsizetype>(S1.size()));
    const QString b = QString::fromUtf8(S2.data(), static_cast<qsizetype>(S2.size()));
    // Comparison is case-insensitive over UTF-16 units as QString does it, so non-ASCII letters
    // fold too.
    return a.compare(b, Qt::CaseInsensitive);
}

int Pos(const std::string& SubStr, const std::string& S)
{
    // An empty SubStr gives 0, as does no match; any match gives its 1-based index.
    if (SubStr.empty())
        return 0;
    const std::size_t p = S.find(SubStr);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string Copy(const std::string& S, int Index, int Count)
{
    // Indexes below 1 are moved to 1, and counts past the end are cut. Copy("hello", 0, 3) is
    // "hel", Copy("hello", 4, 10) is "lo" and Copy("hello", 6, 1) is "".
    if (Index < 1)
        Index = 1;
    if (Count <= 0 || static_cast<std::size_t>(Index) > S.size())
        return {};
    return S.substr(static_cast<std::size_t>(Index) - 1, static_cast<std::size_t>(Count));
}

std::string QuotedStr(const std::string& S)
{
    std::string r = "'";
    for (char c : S) {
        r += c;
        // Inner quotes are doubled: it's becomes 'it''s'.
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

std::string StringOfChar(char Ch, int Count)
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count), Ch) : std::string();
}

std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          int Flags)
{
    if (OldPattern.empty())
        return S;
    const bool ignoreCase = (Flags & rfIgnoreCase) != 0;
    // UpperCase keeps every byte position, so matches found in the upper-cased copy map onto the
    // same offsets of S, and unmatched text is copied from S with its case.
    const std::string hay = ignoreCase ? UpperCase(S) : S;
    const std::string needle = ignoreCase ? UpperCase(OldPattern) : OldPattern;
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t p = hay.find(needle, from);
        if (p == std::string::npos)
            break;
        out.append(S, from, p - from);
        out += NewPattern;
        // The search resumes after the inserted match, so replaced text is never scanned again:
        // replacing "aa" with "b" in "aaa" gives "ba".
        from = p + needle.size();
        if (!(Flags & rfReplaceAll))
            break;
    }
    out.append(S, from, std::string::npos);
    return out;
}

bool IsDelimiter(const std::string& Delimiters, const std::string& S, int Index)
{
    if (Index < 1 || static_cast<std::size_t>(Index) > S.size())
        return false;
    // Index is 1-based; out-of-range indexes answer false.
    return Delimiters.find(S[static_cast<std::size_t>(Index) - 1]) != std::string::npos;
}

int LastDelimiter(const std::string& Delimiters, const std::string& S)
{
    // Gives the 1-based position of the last byte that occurs in Delimiters, or 0 when none does
    // or Delimiters is empty.
    const std::size_t p = S.find_last_of(Delimiters);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// ---------------------------------------------------------------------------------------------
// Exit routines

namespace {

std::vector<std::function<void()>>& ExitProcs()
{
    // The list is a function-local static, so it exists from the first call on, whatever the order
    // in which static objects start.
    static std::vector<std::function<void()>> Procs;
    return Procs;
}

} // namespace

void AddExitProc(std::function<void()> Proc)
{
    // Empty functions are ignored, so every entry can be called.
    if (Proc)
        ExitProcs().push_back(std::move(Proc));
}

void RunExitProcs()
{
    // Each routine leaves the list before it runs, so one that adds another never runs twice;
    // one that fails at the very end keeps none of the others from running.
    while (!ExitProcs().empty()) {
        // The list runs last-in, first-out. A routine added while the list runs goes ahead of the
        // older ones still waiting, and the list is empty when this returns.
        std::function<void()> Proc = std::move(ExitProcs().back());
        ExitProcs().pop_back();
        // Exceptions of any type from a routine are swallowed, so the remaining routines still
        // run.
        try {
            Proc();
        } catch (...) {
        }
    }
}
