// When a page's API answer may replace what the page shows: the first at once, a later one (the
// network's, after the cached one) after the page's replace delay, so the cached content is
// seen first, also while the first answer has been handed over but not shown yet.
#pragma once

class AnswerHandover {
public:
    // The delay for an answer handed over now; `shown` when the page already shows an
    // earlier answer.
    double handOver(bool shown, double replaceDelaySeconds) {
        const double delay = shown || m_pending ? replaceDelaySeconds : 0.0;
        m_pending = true;
        return delay;
    }
    // The answer handed over has been shown, or the request starts again.
    void settle() { m_pending = false; }

private:
    bool m_pending = false;
};
