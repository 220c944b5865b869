#pragma once

#include <QHash>
#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace lanterrow {
namespace studio {

// A single-line rule: the format goes to capture nth of every match (0: the whole match).
struct HighlightingRule
{
    QString         m_pattern;
    QRegExp         m_expression;
    int             m_nth;
    QTextCharFormat m_format;

    HighlightingRule(const QString& pattern, const int nth, const QTextCharFormat& format);
};

//
// Colours Python 3 source: keywords, braces, self, the names that def and class
// introduce, numbers, strings and comments, by single-line rules applied in that order
// (a later rule wins where spans overlap), then triple-quoted strings across lines,
// remembered in the block state (0 outside, 1 inside ''', 2 inside """).
//

class PythonSyntaxHighlighter
  : public QSyntaxHighlighter
{
    Q_OBJECT

  public:
    explicit PythonSyntaxHighlighter(QTextDocument* document);

    // The named format: "keyword", "brace", "defclass", "string", "string2", "comment",
    // "self" or "numbers".
    QTextCharFormat get_style(const QString& name) const;

  protected:
    void highlightBlock(const QString& text) override;

  private:
    QStringList                     m_keywords;
    QStringList                     m_braces;
    QHash<QString, QTextCharFormat> m_basic_styles;
    QList<HighlightingRule>         m_rules;
    QRegExp                         m_triple_single;
    QRegExp                         m_triple_double;

    void initialize_rules();

    bool match_multiline(
        const QString&          text,
        const QRegExp&          delimiter,
        const int               state,
        const QTextCharFormat&  style);
};

// A format of the given colour, bold and/or italic when style holds those words.
QTextCharFormat get_text_char_format(const int r, const int g, const int b, const QString& style);

}   // namespace studio
}   // namespace lanterrow
