// Text tests, text shaping, searches in small arrays and the
// variant-to-text conversion.

#include "core/utils.h"

namespace {

bool isDigit(char16_t u)
{
    return u >= '0' && u <= '9';
}

bool isLetter(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

char16_t upper(char16_t u)
{
    // Only a to z change, using the fixed distance of 32 between ASCII cases; other letters are
    // left as they are.
    return (u >= 'a' && u <= 'z') ? static_cast<char16_t>(u - 32) : u;
}

char16_t lower(char16_t u)
{
    return (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u + 32) : u;
}

// Atom characters of an e-mail local part: letters, digits, the symbols
// below, and every code from 128 up.
bool isAtom(char16_t u)
{
    if (u >= 128) {
        return true;  // byte codes 128 to 255 (and any wider character)
    }
    if (isDigit(u) || isLetter(u)) {
        return true;
    }
    switch (u) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '=': case '?': case '^': case '_': case '`': case '{': case '|':
    case '}': case '~':
        return true;
    default:
        return false;
    }
}

}  // namespace

QString AsciiUpper(const QString& S)
{
    // Only ASCII letters change, so the result does not depend on the system locale and keeps its
    // length. For example, "straße" becomes "STRAßE".
    QString r = S;
    for (QChar& c : r) {
        c = QChar(upper(c.unicode()));
    }
    return r;
}

QString AsciiLower(const QString& S)
{
    QString r = S;
    for (QChar& c : r) {
        c = QChar(lower(c.unicode()));
    }
    return r;
}

// ---------------------------------------------------------------------------
// Text tests
// ---------------------------------------------------------------------------

namespace {

// True for a non-empty text whose every character passes the test.
template <typename Test>
bool allOf(const QString& S, Test test)
{
    if (S.isEmpty()) return false;
    for (QChar c : S) {
        if (!test(c.unicode())) return false;
    }
    return true;
}

}  // namespace

bool IsAlphaNumeric(const QString& S)
{
    // An empty text gives false, through allOf.
    return allOf(S, [](char16_t u) { return isDigit(u) || isLetter(u); });
}

bool IsLetters(const QString& S)
{
    return allOf(S, [](char16_t u) { return isLetter(u); });
}

bool IsDigits(const QString& S)
{
    return allOf(S, [](char16_t u) { return isDigit(u); });
}

bool IsNumeric(const QString& S)
{
    // Dots may appear any number of times and anywhere, so "1.2.3" and "." pass. A minus is
    // allowed only first and never alone, so "-5" passes and "-" fails.
    if (S.isEmpty()) {
        return false;
    }
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t u = S.at(i).unicode();
        if (isDigit(u) || u == '.') {
            continue;
        }
        if (u == '-' && i == 0 && S.size() > 1) {
            continue;
        }
        return false;
    }
    return true;
}

bool IsDigitsThenLetters(const QString& S)
{
    // For example, "12AB" and "12" pass, while "AB" fails at the first test and "1A2" fails
    // because the scan stops at the "2".
    if (S.isEmpty() || !isDigit(S.at(0).unicode())) {
        return false;
    }
    qsizetype i = 0;
    while (i < S.size() && isDigit(S.at(i).unicode())) {
        ++i;
    }
    while (i < S.size() && isLetter(S.at(i).unicode())) {
        ++i;
    }
    return i == S.size();
}

bool IsValidFileName(const QString& S)
{
    // A text of blanks alone is refused.
    if (TrimText(S).isEmpty()) {
        return false;
    }
    const char16_t first = S.front().unicode();
    const char16_t last = S.back().unicode();
    // A leading or trailing blank or dot is refused even when the rest is valid.
    if (first == ' ' || first == '.' || last == ' ' || last == '.') {
        return false;
    }
    for (QChar c : S) {
        const char16_t u = c.unicode();
        // Control codes below 32 are refused, and so is each character in the list below.
        if (u < 32) {
            return false;
        }
        switch (u) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool IsValidEmail(const QString& S)
{
    QString t = S;
    const qsizetype lt = S.indexOf(QLatin1Char('<'));
    const qsizetype gt = S.indexOf(QLatin1Char('>'));
    if (lt >= 0 && gt >= 0) {
        t = gt > lt ? TrimText(S.mid(lt + 1, gt - lt - 1)) : QString();
    }

    enum class St { Start, Atom, Quoted, Escape, AfterQuote, LocalDot, DomainStart, Label, Hyphen };
    St st = St::Start;
    int dots = 1;
    for (QChar ch : t) {
        const char16_t c = ch.unicode();
        switch (st) {
        case St::Start:
            if (isAtom(c)) {
                st = St::Atom;
            } else if (c == '"') {
                st = St::Quoted;
            } else {
                return false;
            }
            break;
        case St::Atom:
            if (c == '@') {
                st = St::DomainStart;
            } else if (c == '.') {
                st = St::LocalDot;
            } else if (!isAtom(c)) {
                return false;
            }
            break;
        case St::Quoted:
            if (c == '\\') {
                st = St::Escape;
            } else if (c == '"') {
                st = St::AfterQuote;
            } else if (c == 13) {
                return false;
            }
            break;
        case St::Escape:
            // Any character after a backslash is taken as it is.
            st = St::Quoted;
            break;
        case St::AfterQuote:
            if (c == '@') {
                st = St::DomainStart;
            } else if (c == '.') {
                st = St::LocalDot;
            } else {
                return false;
            }
            break;
        case St::LocalDot:
            if (isAtom(c)) {
                st = St::Atom;
            } else if (c == '"') {
                st = St::Quoted;
            } else {
                return false;
            }
            break;
        case St::DomainStart:
            if (isLetter(c)) {
                st = St::Label;
            } else {
                return false;
            }
            break;
        case St::Label:
            if (isLetter(c) || isDigit(c)) {
                // stays
            } else if (c == '-') {
                st = St::Hyphen;
            } else if (c == '.') {
                st = St::DomainStart;
                ++dots;
            } else {
                return false;
            }
            break;
        case St::Hyphen:
            if (c == '-') {
                // stays
            } else if (isLetter(c) || isDigit(c)) {
                st = St::Label;
            } else {
                // A label cannot end in a hyphen: "a@x-.com" fails here, and a text ending in
                // Hyphen fails the final test.
                return false;
            }
            break;
        }
    }
    return st == St::Label && dots >= 2;
}

// ---------------------------------------------------------------------------
// Text shaping
// ---------------------------------------------------------------------------

QString PadLeft(const QString& S, int Width, const QString& Pad)
{
    if (S.size() >= Width) {
        return S;
    }
    // Pad is repeated once per missing character. A multi-character Pad therefore overshoots
    // Width, so PadLeft("7", 3, "ab") gives "abab7", and an empty Pad leaves S unchanged.
    return Pad.repeated(Width - S.size()) + S;
}

QString PadRight(const QString& S, int Width, const QString& Pad)
{
    if (S.size() >= Width) {
        return S;
    }
    return S + Pad.repeated(Width - S.size());
}

QString PadZeros(int Number, int Width)
{
    // For example, 7 with Width 3 gives "007".
    return PadLeft(QString::number(Number), Width, QStringLiteral("0"));
}

QString RepeatStr(const QString& S, int Count)
{
    // A zero or negative count gives an empty text.
    if (Count <= 0) {
        return QString();
    }
    return S.repeated(Count);
}

QString MakeSpaces(int Count)
{
    return RepeatStr(QStringLiteral(" "), Count);
}

QString SpaceOutChars(const QString& S, int Count)
{
    // Count blanks follow each character, and the trailing ones are trimmed, so "ABC" with 1 gives
    // "A B C". The trim also drops control codes at either end of S.
    const QString blanks = MakeSpaces(Count);
    QString r;
    r.reserve(S.size() * (1 + blanks.size()));
    for (QChar c : S) {
        r += c;
        r += blanks;
    }
    return TrimText(r);
}

QString StripCommas(const QString& S)
{
    QString r = S;
    r.remove(QLatin1Char(','));
    return r;
}

QString RightStr(const QString& S, int Count)
{
    // A count of zero or less gives an empty text, and a count beyond the length gives S whole.
    if (Count <= 0) {
        return QString();
    }
    if (Count >= S.size()) {
        return S;
    }
    return S.right(Count);
}

QString RightPart(const QString& S, int Count)
{
    return RightStr(S, Count);
}

QString ProperCase(const QString& S)
{
    QString r = S;
    // The first pass upper-cases the first character and lower-cases the rest. The second pass
    // raises each character after a space, so "JOHN smith" gives "John Smith". Only a space starts
    // a word, so "mary-ann" gives "Mary-ann".
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t u = r.at(i).unicode();
        r[i] = QChar(i == 0 ? upper(u) : lower(u));
    }
    for (qsizetype i = 1; i < r.size(); ++i) {
        if (r.at(i - 1) == QLatin1Char(' ')) {
            r[i] = QChar(upper(r.at(i).unicode()));
        }
    }
    // These replacements bring back all capitals for the words "Bcn" and "Gl", but only where a
    // blank follows them. The same word at the very end of the text keeps its proper case.
    r.replace(QLatin1String("Bcn "), QLatin1String("BCN "), Qt::CaseSensitive);
    r.replace(QLatin1String("Gl "), QLatin1String("GL "), Qt::CaseSensitive);
    return r;
}

int CountChar(const QString& S, QChar C)
{
    return static_cast<int>(S.count(C));
}

bool EqualsNoCase(const QString& A, const QString& B)
{
    // Case is folded for ASCII letters only, through AsciiUpper.
    return AsciiUpper(A) == AsciiUpper(B);
}

QString VariantToText(const QVariant& V)
{
    switch (V.typeId()) {
    // Integers of every width. The database returns INTEGER columns as
    // qlonglong, so the 64-bit kinds matter as much as Int.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(V.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(V.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // Floating values use the general 15-digit text of FloatToStr.
        return FloatToStr(V.toDouble());
    case QMetaType::QDate:
        return DateToStr(V.toDate());
    case QMetaType::QDateTime:
        // A date-time keeps only its date part.
        return DateToStr(V.toDateTime().date());
    case QMetaType::Bool:
        // A boolean becomes "T" or "F".
        return V.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QString:
        return V.toString();
    case QMetaType::QByteArray:
        // Bytes are decoded as UTF-8.
        return QString::fromUtf8(V.toByteArray());
    default:
        // Any other type, including an invalid QVariant, gives an empty text.
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------

void FillInts(std::span<int> A, int Value)
{
    for (int& v : A) {
        v = Value;
    }
}

void FillFloats(std::span<double> A, double Value)
{
    for (double& v : A) {
        v = Value;
    }
}

void FillStrs(std::span<QString> A, const QString& Value)
{
    for (QString& v : A) {
        v = Value;
    }
}

void FillStrArray(std::span<QString> A, const QString& Value)
{
    FillStrs(A, Value);
}

int FindStrIndex(const QString& Value, std::span<const QString> A, bool IgnoreCase)
{
    // The key is folded once, each entry is folded as it is compared, and the first match wins; -1
    // means not found.
    const QString key = IgnoreCase ? AsciiUpper(Value) : Value;
    for (size_t i = 0; i < A.size(); ++i) {
        if (IgnoreCase ? AsciiUpper(A[i]) == key : A[i] == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindStrIndex(const QString& Value, std::initializer_list<QString> A, bool IgnoreCase)
{
    // The list is wrapped in a span so both forms share one search.
    return FindStrIndex(Value, std::span<const QString>(A.begin(), A.size()), IgnoreCase);
}

int FindStrPos(const QString& Value, std::span<const QString> A, bool IgnoreCase)
{
    // Gives a position counted from 1, with 0 meaning not found.
    return FindStrIndex(Value, A, IgnoreCase) + 1;
}

int FindStrPos(const QString& Value, std::initializer_list<QString> A, bool IgnoreCase)
{
    return FindStrIndex(Value, A, IgnoreCase) + 1;
}

int FindIntIndex(int Value, std::span<const int> A)
{
    for (size_t i = 0; i < A.size(); ++i) {
        if (A[i] == Value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindIntIndex(int Value, std::initializer_list<int> A)
{
    return FindIntIndex(Value, std::span<const int>(A.begin(), A.size()));
}

int FindLastStrIndex(std::span<const QString> A, const QString& Value)
{
    // Counting down from the size and reading i - 1 keeps the unsigned index from wrapping below
    // zero. The comparison is always case-sensitive.
    for (size_t i = A.size(); i > 0; --i) {
        if (A[i - 1] == Value) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

int FindLastStrIndex(std::initializer_list<QString> A, const QString& Value)
{
    return FindLastStrIndex(std::span<const QString>(A.begin(), A.size()), Value);
}
