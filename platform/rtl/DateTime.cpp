// Dates and times: the day-count calendar of TDateTime, the locale's format settings and
// FormatDateTime.
#include "platform/rtl/SysUtils.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/time.h>

namespace {

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dates and times

namespace {

constexpr double kMSecsPerDay = 86400000.0;
const int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                 {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
bool IsLeapYear(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Days from 0001-01-01 to the date (civil calendar, proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d)
{
    // Shifts to a year that starts in March, so January and February belong to the year before and
    // any leap day falls last. For 1970-01-01: y=1969, era=4, yoe=369, doy=(153*10+2)/5=306,
    // doe=134685+92-3+306=135080, and 4*146097+135080-719468=0.
    y -= m <= 2;
    // Floor division, so negative years land in the era below; each era of 400 years is exactly
    // 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    // Day within the era: 365 a year, plus one for every fourth year, minus the century years that
    // are not leap years.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468; // days since 1970-01-01
}

// Inverse of DaysFromCivil: z counts days from 1970-01-01, and the date comes back through y, m
// and d.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections remove the leap days accumulated so far in the era, so that dividing by 365
    // gives the year of the era, including on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March (0 = March, 11 = February), which the next two lines turn
    // back into a day and a calendar month.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Adding this turns days since 1970-01-01 into TDateTime days, and subtracting it does the
// reverse.
const std::int64_t kUnixEpochAsDateTime = 25569; // 1970-01-01 in days since 1899-12-30

// Milliseconds since 1899-12-30 for Value, rounded to the nearest millisecond; the fraction of a
// negative date counts forward from midnight of its day, as the classic format stores it.
std::int64_t DateTimeToMSecs(TDateTime Value)
{
    // NaN and infinities map to 0, which is midnight of day 0.
    if (!std::isfinite(Value))
        return 0;
    // The bounds are EncodeDate(1, 1, 1) and the last millisecond of EncodeDate(9999, 12, 31), so
    // the day arithmetic that follows stays within the years the calendar accepts.
    Value = std::clamp(Value, -693593.0, 2958465.99999999);
    double day = std::trunc(Value);
    double frac = std::fabs(Value - day);
    std::int64_t ms = static_cast<std::int64_t>(std::llround(frac * kMSecsPerDay));
    // The time is added with the sign of the day. For -1.25: day=-1, ms=21600000, result
    // -108000000, which decodes as 1899-12-29 at 06:00.
    return static_cast<std::int64_t>(day) * 86400000LL + (day < 0 ? -ms : ms);
}

// Converts a locale date/time pattern into the classic tokens.
std::string FromLocalePattern(const QString& Pattern)
{
    // Each run of one repeated letter is read as one Qt token. For example, "dd.MM.yyyy" becomes
    // "dd.mm.yyyy" and "h:mm AP" becomes "h:nn AMPM".
    std::string out;
    const std::string p = Pattern.toStdString();
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c)
            ++run;
        switch (c) {
        case 'd':
            out += run >= 4 ? "dddd" : run == 3 ? "ddd" : run == 2 ? "dd" : "d";
            break;
        case 'M':
        case 'L':
            out += run >= 4 ? "mmmm" : run == 3 ? "mmm" : run == 2 ? "mm" : "m";
            break;
        case 'y':
            // A run other than two letters ("y", "yyy", "yyyy") gives the full year.
            out += run == 2 ? "yy" : "yyyy";
            break;
        case 'h':
        case 'H':
            out += run >= 2 ? "hh" : "h";
            break;
        case 'm':
            // Qt's lowercase "m" is minutes, which the classic tokens write as "n".
            out += run >= 2 ? "nn" : "n";
            break;
        case 's':
            out += run >= 2 ? "ss" : "s";
            break;
        case 'z':
            out += "zzz";
            break;
        case 'A':
        case 'a':
        case 'B': // a period of the day ("in the afternoon"), shown as the AM/PM marker
            out += "AMPM";
            // Qt writes the marker as "AP" or "ap".
            if (c != 'B' && i + run < p.size() && (p[i + run] == 'P' || p[i + run] == 'p'))
                ++run;
            break;
        case 't':
            // Time zone names are not shown, nor the brackets some locales put around them.
            if (!out.empty() && (out.back() == '(' || out.back() == '[') && i + run < p.size() &&
                p[i + run] == (out.back() == '(' ? ')' : ']')) {
                out.pop_back();
                ++run;
            }
            break;
        case '\'': {
            // An unmatched quote takes the rest of the pattern as literal. An empty pair '' adds
            // nothing.
            const std::size_t end = p.find('\'', i + 1);
            const std::string lit =
                p.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            if (!lit.empty())
                out += '"' + lit + '"';
            i = end == std::string::npos ? p.size() : end + 1;
            continue;
        }
        default:
            // Letters without a token are quoted so that the formatter copies them rather than
            // reading them as tokens. Other characters pass through unchanged.
            if (std::isalpha(static_cast<unsigned char>(c)))
                out += '"' + std::string(run, c) + '"';
            else
                out.append(run, c);
        }
        i += run;
    }
    // Blanks left where a time zone was dropped, before or after the time.
    return Trim(out);
}

TFormatSettings SettingsOf(const QLocale& loc)
{
    TFormatSettings fs;
    // The C locale keeps the default-constructed settings untouched.
    if (loc.language() == QLocale::C)
        return fs;
    fs.ShortDateFormat = FromLocalePattern(loc.dateFormat(QLocale::ShortFormat));
    fs.LongDateFormat = FromLocalePattern(loc.dateFormat(QLocale::LongFormat));
    fs.ShortTimeFormat = FromLocalePattern(loc.timeFormat(QLocale::ShortFormat));
    fs.LongTimeFormat = FromLocalePattern(loc.timeFormat(QLocale::LongFormat));
    // Calls Visit for each character of a format outside its quoted literals.
    auto unquoted = [](std::string& f, const std::function<void(char&)>& Visit) {
        char quote = 0;
        for (char& c : f) {
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else {
                Visit(c);
            }
        }
    };
    // The separator is the first punctuation between fields; a blank is never one ("AMPM h:nn"
    // separates its hours with ":").
    auto separator = [&](std::string f, char fallback) {
        char found = 0;
        unquoted(f, [&](char& c) {
            if (!found && (c == '/' || c == '.' || c == '-' || c == ':'))
                found = c;
        });
        return found ? found : fallback;
    };
    fs.DateSeparator = separator(fs.ShortDateFormat, '/');
    // The long time format decides first, then the short one, then ':'.
    fs.TimeSeparator = separator(fs.LongTimeFormat, separator(fs.ShortTimeFormat, ':'));
    // Literal separators become the separator tokens so that changing them has effect.
    unquoted(fs.ShortDateFormat, [&](char& c) {
        if (c == fs.DateSeparator)
            c = '/';
    });
    for (std::string* f : {&fs.ShortTimeFormat, &fs.LongTimeFormat})
        unquoted(*f, [&](char& c) {
            if (c == fs.TimeSeparator)
                c = ':';
        });
    // An empty marker from the locale leaves the default in place.
    if (!loc.amText().isEmpty())
        fs.TimeAMString = loc.amText().toStdString();
    if (!loc.pmText().isEmpty())
        fs.TimePMString = loc.pmText().toStdString();
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[static_cast<std::size_t>(i)] =
            loc.monthName(i + 1, QLocale::ShortFormat).toStdString();
        fs.LongMonthNames[static_cast<std::size_t>(i)] =
            loc.monthName(i + 1, QLocale::LongFormat).toStdString();
    }
    // Index 0 is Sunday, matching DayOfWeek(...) - 1 in the formatter.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt counts Monday as 1
        fs.ShortDayNames[static_cast<std::size_t>(i)] =
            loc.dayName(qtDay, QLocale::ShortFormat).toStdString();
        fs.LongDayNames[static_cast<std::size_t>(i)] = loc.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    return fs;
}

} // namespace

TFormatSettings LocaleFormatSettings(const std::string& LocaleName)
{
    // A fresh settings object is built on every call. The shared one is left unchanged.
    return SettingsOf(QLocale(QString::fromStdString(LocaleName)));
}

TFormatSettings& FormatSettings()
{
    // The system locale is read once, on the first call. The reference is mutable, and every later
    // formatting call reads it, so changes made through it take effect everywhere.
    static TFormatSettings settings = SettingsOf(QLocale::system());
    return settings;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    // Month is checked before it indexes kDaysInMonth. The leap flag picks the row, so 2000-02-29
    // is accepted and 1900-02-29 throws.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > kDaysInMonth[IsLeapYear(Year)][Month - 1])
        throw EConvertError("Invalid argument to date encode");
    // 1899-12-30 gives DaysFromCivil = -25569, and therefore 0.
    return static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixEpochAsDateTime);
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec)
{
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        throw EConvertError("Invalid argument to time encode");
    // The result is a fraction of a day. For example, 12:00:00.000 gives 43200000 / 86400000 =
    // 0.5.
    return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / kMSecsPerDay;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day)
{
    // Truncation matches the encoding of negative dates (the day, then the time counted forward).
    const std::int64_t days = DateTimeToMSecs(Value) / 86400000LL;
    CivilFromDays(days - kUnixEpochAsDateTime, Year, Month, Day);
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec)
{
    // The remainder keeps the sign of a negative date, and the sign is dropped because the
    // fraction counts forward from midnight.
    std::int64_t ms = DateTimeToMSecs(Value) % 86400000LL;
    if (ms < 0)
        ms = -ms;
    Hour = static_cast<int>(ms / 3600000);
    Min = static_cast<int>(ms / 60000 % 60);
    Sec = static_cast<int>(ms / 1000 % 60);
    MSec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime Value)
{
    // Truncating division, as in DecodeDate.
    const std::int64_t days = DateTimeToMSecs(Value) / 86400000LL;
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime Now()
{
    // Only the microseconds are taken from tv. The calendar fields come from localtime_r, which
    // converts to the local time zone.
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                      static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date()
{
    return std::floor(Now());
}
TDateTime Time()
{
    const TDateTime n = Now();
    // Only the fraction of the current moment is kept, so the day part is 0.
    return n - std::floor(n);
}

namespace {

// Pads to at least two digits, so 7 becomes "07".
std::string TwoDigits(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
}

// An "am/pm" marker anywhere in a format makes its hours 12-hour ones.
bool IsTwelveHour(const std::string& f)
{
    // The search is case-insensitive and covers the whole format, quoted text included.
    const std::string upper = UpperCase(f);
    return upper.find("AM/PM") != std::string::npos || upper.find("A/P") != std::string::npos ||
           upper.find("AMPM") != std::string::npos;
}

// Writes one date and time by a format: runs of a letter are the tokens, each step writes one
// and answers how many characters it used (the rest of a run longer than the token starts the
// next). "c", "ddddd", "dddddd" and "t" expand to the settings' formats.
class TDateTimeFormatter {
public:
    // The value is decoded once, and every token reads the stored fields. fs refers to the shared
    // settings, so changes to them apply to formatters created later.
    explicit TDateTimeFormatter(TDateTime Value) : fs(FormatSettings())
    {
        DecodeDate(Value, year, month, day);
        DecodeTime(Value, hour, minute, sec, msec);
        // dow runs from 0 (Sunday) to 6, the index into the day-name arrays.
        dow = DayOfWeek(Value) - 1;
    }

    void Emit(const std::string& f)
    {
        // The settings' formats can themselves contain "c", "t" or "ddddd". Past four levels,
        // nothing is written, which stops formats that expand into each other.
        if (++depth > 4) { // nested "c", "ddddd", "t" expand once or twice at most
            --depth;
            return;
        }
        const bool twelve = IsTwelveHour(f);
        std::size_t i = 0;
        const std::size_t n = f.size();
        while (i < n) {
            const char c = f[i];
            const char u = AsciiUpper(c);
            std::size_t run = 1;
            // Runs are grouped without regard to case, so "dD" counts as one run of two.
            while (i + run < n && AsciiUpper(f[i + run]) == u)
                ++run;
            // Quoted text is copied without its quotes. An unmatched quote copies the rest of the
            // format.
            if (c == '"' || c == '\'') {
                const std::size_t end = f.find(c, i + 1);
                out.append(f, i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                i = end == std::string::npos ? n : end + 1;
                continue;
            }
            switch (u) {
            case 'D':
                run = Day(run);
                break;
            case 'M':
                run = Month(run);
                break;
            case 'Y':
                // The whole run is consumed. Up to two letters gives the last two digits of the
                // year, so 2005 becomes "05"; any longer run gives the full year.
                out += run <= 2 ? TwoDigits(year % 100) : std::to_string(year);
                lastWasHour = false;
                break;
            case 'H':
                run = Hour(run, twelve);
                break;
            case 'N':
                run = Number(minute, run);
                break;
            case 'S':
                run = Number(sec, run);
                break;
            case 'Z':
                run = MilliSeconds(run);
                break;
            case 'T':
                // "t" gives the short time and "tt" the long time. Letters after the second begin
                // a new run.
                Emit(run >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat);
                run = std::min<std::size_t>(run, 2);
                break;
            case 'C':
                Emit(fs.ShortDateFormat);
                // The time is added only when hours, minutes or seconds are nonzero. Milliseconds
                // alone do not add it.
                if (hour || minute || sec) {
                    out += ' ';
                    Emit(fs.LongTimeFormat);
                }
                run = 1;
                break;
            case 'A':
                run = AmPm(f, i);
                break;
            case '/':
                out += fs.DateSeparator;
                run = 1;
                break;
            case ':':
                out += fs.TimeSeparator;
                run = 1;
                break;
            default:
                // Any other character is copied, one at a time. Since it does not clear
                // lastWasHour, a following "m" in "h:m" or "h m" still reads as minutes.
                out += c;
                run = 1;
            }
            i += run;
        }
        --depth;
    }

    std::string out;

private:
    std::size_t Day(std::size_t run)
    {
        // "dddddd" expands to the long date and "ddddd" to the short date. Any letters past six
        // start another run.
        if (run >= 6) {
            Emit(fs.LongDateFormat);
            run = 6;
        } else if (run == 5) {
            Emit(fs.ShortDateFormat);
        } else if (run == 4) {
            out += fs.LongDayNames[static_cast<std::size_t>(dow)];
        } else if (run == 3) {
            out += fs.ShortDayNames[static_cast<std::size_t>(dow)];
        } else if (run == 2) {
            out += TwoDigits(day);
        } else {
            out += std::to_string(day);
        }
        lastWasHour = false;
        return run;
    }

    std::size_t Month(std::size_t run)
    {
        // "m" after an hour means minutes, as in "h:m".
        if (lastWasHour && run <= 2) {
            out += run == 2 ? TwoDigits(minute) : std::to_string(minute);
        } else if (run >= 4) {
            run = 4;
            out += fs.LongMonthNames[static_cast<std::size_t>(month - 1)];
        } else if (run == 3) {
            out += fs.ShortMonthNames[static_cast<std::size_t>(month - 1)];
        } else {
            out += run == 2 ? TwoDigits(month) : std::to_string(month);
        }
        lastWasHour = false;
        return run;
    }

    std::size_t Hour(std::size_t run, bool twelve)
    {
        int h = hour;
        if (twelve) {
            // In 12-hour mode, 0 shows as 12 and 13 shows as 1.
            h %= 12;
            if (h == 0)
                h = 12;
        }
        out += run >= 2 ? TwoDigits(h) : std::to_string(h);
        run = std::min<std::size_t>(run, 2);
        lastWasHour = true;
        return run;
    }

    // Minutes ("n") and seconds ("s"): two digits for a doubled letter.
    std::size_t Number(int v, std::size_t run)
    {
        out += run >= 2 ? TwoDigits(v) : std::to_string(v);
        run = std::min<std::size_t>(run, 2);
        lastWasHour = false;
        return run;
    }

    std::size_t MilliSeconds(std::size_t run)
    {
        // Only "zzz" is padded, so 7 ms becomes "007".
        if (run >= 3) {
            char b[8];
            std::snprintf(b, sizeof b, "%03d", msec);
            out += b;
            run = 3;
        } else {
            out += std::to_string(msec);
            run = 1;
        }
        return run;
    }

    // "ampm" (the settings' words), "am/pm" and "a/p" (the format's own letters, in its case).
    std::size_t AmPm(const std::string& f, std::size_t i)
    {
        // The match is case-insensitive and may read past the end of the format, since substr
        // stops at the end.
        const std::string rest = UpperCase(f.substr(i, 5));
        if (rest.rfind("AMPM", 0) == 0) {
            out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
            return 4;
        }
        if (rest.rfind("AM/PM", 0) == 0) {
            // The pm word is the two letters after the slash. For example, "am/pm" at 15:00 writes
            // "pm".
            const std::string word = hour < 12 ? f.substr(i, 2) : f.substr(i + 3, 2);
            out += word;
            return 5;
        }
        if (rest.rfind("A/P", 0) == 0) {
            out += hour < 12 ? f.substr(i, 1) : f.substr(i + 2, 1);
            return 3;
        }
        // An "a" that starts none of the markers is copied as text.
        out += f[i];
        return 1;
    }

    const TFormatSettings& fs;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, sec = 0, msec = 0;
    int dow = 0;
    bool lastWasHour = false;
    // Current nesting level of Emit, checked against the limit of four.
    int depth = 0;
};

} // namespace

std::string FormatDateTime(const std::string& Fmt, TDateTime Value)
{
    TDateTimeFormatter Formatter(Value);
    // An empty format writes the same as "c": the short date, followed by the long time when the
    // time is not midnight.
    Formatter.Emit(Fmt.empty() ? std::string("c") : Fmt);
    return Formatter.out;
}

std::string DateToStr(TDateTime Value)
{
    // The short date format, resolved from the settings when the call is made.
    return FormatDateTime(FormatSettings().ShortDateFormat, Value);
}
std::string TimeToStr(TDateTime Value)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, Value);
}
std::string DateTimeToStr(TDateTime Value)
{
    return FormatDateTime("c", Value);
}
