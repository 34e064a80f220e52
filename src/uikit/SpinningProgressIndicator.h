// The platform's spinning busy indicator as this client draws it: the fin spinner in
// the platform's grey, sized by control size (0 regular 32, 1 small 16, 2 mini 10).
#pragma once

#include <QWidget>

class DVOSpinningProgressIndicator;

class SpinningProgressIndicator : public QWidget {
    Q_OBJECT
public:
    enum ControlSize : unsigned { Regular = 0, Small = 1, Mini = 2 };

    explicit SpinningProgressIndicator(unsigned controlSize = Regular, QWidget *parent = nullptr);

    static int sideForControlSize(unsigned controlSize);
    static QColor platformGrey();

    unsigned controlSize() const { return m_controlSize; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    DVOSpinningProgressIndicator *spinner() const { return m_spinner; }

private:
    unsigned m_controlSize;
    DVOSpinningProgressIndicator *m_spinner;
};
