// Limits the length of what a line edit holds: an edit that would make the text longer
// than the limit is refused as a whole and the field keeps its text (a paste is not cut
// short). Lengths are counted in UTF-16 code units.
#pragma once

#include <QValidator>

#include <limits>

class CustomTextFieldFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CustomTextFieldFormatter(QObject *parent = nullptr) : QValidator(parent) {}

    void setMaximumLength(qint32 length) { m_maxLength = length; }
    qint32 maximumLength() const { return m_maxLength; }

    // True when `proposed` may replace the field's text. A negative limit, compared
    // as an unsigned number, accepts every length.
    bool isPartialStringValid(const QString &proposed) const;

    State validate(QString &input, int &pos) const override;

private:
    qint32 m_maxLength = std::numeric_limits<qint32>::max();
};
