/*
 * Colours one text block at a time with two passes. The constructor fills the word lists and the
 * style table, from which initialize_rules() builds the ordered rule list once. For each block,
 * highlightBlock() applies these rules and then calls match_multiline() for each kind of triple
 * quote, which overwrites earlier formats. The block state carries an open string to the next
 * block, and Qt highlights that block again when the state changes.
 */
#include "pythonsyntaxhighlighter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextDocument>

#include <algorithm>

namespace lanterrow {
namespace studio {

// The expression is compiled here once, so highlighting a line does not parse the pattern again.
HighlightingRule::HighlightingRule(const QString& pattern, const int nth, const QTextCharFormat& format)
  : m_pattern(pattern)
  , m_expression(pattern)
  , m_nth(nth)
  , m_format(format)
{
}

QTextCharFormat get_text_char_format(const int r, const int g, const int b, const QString& style)
{
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(r, g, b)));

    if (style.contains("bold", Qt::CaseInsensitive))
        format.setFontWeight(QFont::Bold);

    if (style.contains("italic", Qt::CaseInsensitive))
        format.setFontItalic(true);

    return format;
}

PythonSyntaxHighlighter::PythonSyntaxHighlighter(QTextDocument* document)
  : QSyntaxHighlighter(document)
  , m_triple_single("'''")
  , m_triple_double("\"\"\"")
{
    // Python 3's keywords, the literals None, True and False among them.
    m_keywords
        << "False" << "None" << "True" << "and" << "as" << "assert" << "async" << "await"
        << "break" << "class" << "continue" << "def" << "del" << "elif" << "else" << "except"
        << "finally" << "for" << "from" << "global" << "if" << "import" << "in" << "is"
        << "lambda" << "nonlocal" << "not" << "or" << "pass" << "raise" << "return" << "try"
        << "while" << "with" << "yield";

    // These strings are used as patterns without further escaping, so each brace carries its own
    // backslash.
    m_braces << "\\{" << "\\}" << "\\(" << "\\)" << "\\[" << "\\]";

    m_basic_styles.insert("keyword", get_text_char_format(133, 153, 0, "bold"));
    m_basic_styles.insert("brace", get_text_char_format(253, 246, 227, ""));
    m_basic_styles.insert("defclass", get_text_char_format(38, 139, 210, "bold"));
    m_basic_styles.insert("string", get_text_char_format(8, 125, 125, ""));
    m_basic_styles.insert("string2", get_text_char_format(24, 120, 120, ""));
    m_basic_styles.insert("comment", get_text_char_format(24, 120, 120, "italic"));
    m_basic_styles.insert("self", get_text_char_format(95, 95, 175, "italic"));
    m_basic_styles.insert("numbers", get_text_char_format(155, 155, 223, ""));

    // Must come last: the rules copy the formats and words out of the tables filled above, so
    // later changes to the tables would not reach them.
    initialize_rules();
}

QTextCharFormat PythonSyntaxHighlighter::get_style(const QString& name) const
{
    // An unknown name gives a default format, without adding an entry to the table.
    return m_basic_styles.value(name);
}

void PythonSyntaxHighlighter::initialize_rules()
{
    // The word boundaries keep "in" from being coloured inside "print".
    for (const QString& keyword : m_keywords)
        m_rules.append(HighlightingRule(QString("\\b%1\\b").arg(keyword), 0, m_basic_styles["keyword"]));

    for (const QString& brace : m_braces)
        m_rules.append(HighlightingRule(brace, 0, m_basic_styles["brace"]));

    m_rules.append(HighlightingRule("\\bself\\b", 0, m_basic_styles["self"]));
    // Capture 1 is the name alone: in "def run" the match starts at 0 but the format goes to 4 to
    // 6, and "def" keeps its keyword format.
    m_rules.append(HighlightingRule("\\bdef\\b\\s*(\\w+)", 1, m_basic_styles["defclass"]));
    m_rules.append(HighlightingRule("\\bclass\\b\\s*(\\w+)", 1, m_basic_styles["defclass"]));

    // Integers, hexadecimal, octal and binary integers, and floats, with Python 3's
    // optional digit separators.
    m_rules.append(HighlightingRule("\\b[+-]?[0-9][0-9_]*\\b", 0, m_basic_styles["numbers"]));
    // The integer rule finds nothing in "0xFF", as there is no word boundary between 0 and x, so
    // prefixed numbers need a rule of their own.
    m_rules.append(HighlightingRule("\\b[+-]?0(?:[xX][0-9A-Fa-f_]+|[oO][0-7_]+|[bB][01_]+)\\b", 0, m_basic_styles["numbers"]));
    // Takes "1.5e-3" as a single span of six characters, including the point and the exponent's
    // sign.
    m_rules.append(HighlightingRule("\\b[+-]?[0-9][0-9_]*(?:\\.[0-9_]+)?(?:[eE][+-]?[0-9]+)?\\b", 0, m_basic_styles["numbers"]));

    // A backslash is consumed together with the character after it, so the escaped quote in "a\"b"
    // does not end the string.
    m_rules.append(HighlightingRule("\"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\"", 0, m_basic_styles["string"]));
    m_rules.append(HighlightingRule("'[^'\\\\]*(\\\\.[^'\\\\]*)*'", 0, m_basic_styles["string"]));

    // Comes after the other rules so that keywords, numbers and quotes inside a comment take the
    // comment's format.
    m_rules.append(HighlightingRule("#[^\\n]*", 0, m_basic_styles["comment"]));
}

void PythonSyntaxHighlighter::highlightBlock(const QString& text)
{
    for (HighlightingRule rule : m_rules)
    {
        int index = rule.m_expression.indexIn(text, 0);

        while (index >= 0)
        {
            // pos() and cap() describe the latest indexIn(), so both are read before the next
            // search.
            const int start = rule.m_expression.pos(rule.m_nth);
            const int length = rule.m_expression.cap(rule.m_nth).length();
            setFormat(start, length, rule.m_format);

            // An empty match would be found again at the same place.
            index = rule.m_expression.indexIn(text, start + std::max(length, 1));
        }
    }

    // The block still holds the state of its previous pass. Without this reset, a line whose
    // opening quotes were deleted would go on counting as inside the string.
    setCurrentBlockState(0);

    const QTextCharFormat string2 = m_basic_styles.value("string2");
    // When the line ends inside a ''' string, the second call is skipped, so it cannot replace
    // state 1 with its own.
    if (!match_multiline(text, m_triple_single, 1, string2))
        match_multiline(text, m_triple_double, 2, string2);
}

bool PythonSyntaxHighlighter::match_multiline(
    const QString&          text,
    const QRegExp&          delimiter,
    const int               state,
    const QTextCharFormat&  style)
{
    QRegExp expression(delimiter);
    int start;
    int skip;

    if (previousBlockState() == state)
    {
        // The line begins inside the string, so there is no opening delimiter to step over and a
        // closing one may stand at position 0. In "end''' + f()" the closing quotes are found at 3
        // and the span is 6 long.
        start = 0;
        skip = 0;
    }
    else
    {
        start = expression.indexIn(text);
        if (start < 0)
            return currentBlockState() == state;
        // Stepping over the opening quotes keeps them from being taken as the closing ones. For "x
        // = '''ab'''" start is 4, the search goes on from 7, end is 9 and the length is 9 - 4 + 3
        // = 8.
        skip = expression.matchedLength();
    }

    while (start >= 0)
    {
        const int end = expression.indexIn(text, start + skip);
        int length;

        if (end >= 0)
        {
            // Up to the end of the closing delimiter, and not beyond it.
            length = end - start + expression.matchedLength();
            setCurrentBlockState(0);
        }
        else
        {
            // No closing delimiter: the rest of the line is coloured and the state tells the next
            // block to continue the string.
            setCurrentBlockState(state);
            length = text.length() - start;
        }

        setFormat(start, length, style);

        // Looks for another string opening on the same line; its quotes are skipped in the next
        // round as the first ones were.
        start = expression.indexIn(text, start + length);
        skip = expression.matchedLength();
    }

    return currentBlockState() == state;
}

}   // namespace studio
}   // namespace lanterrow
