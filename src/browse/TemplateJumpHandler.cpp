/*
 * Keeps one process-wide handler pointer with a do-nothing fallback, so shared() never returns
 * null.
 */
#include "browse/TemplateJumpHandler.h"

namespace {

class DefaultJumpHandler : public TemplateJumpHandler {
public:
    void playVideo(const QString &) override {}
    void showLibrary(int) override {}
    void playLive(qint64, qint64) override {}
};

TemplateJumpHandler *g_handler = nullptr;

} // namespace

TemplateJumpHandler *TemplateJumpHandler::shared() {
    static DefaultJumpHandler fallback;
    return g_handler ? g_handler : &fallback;
}

// Null restores the fallback; an installed handler must outlive its use.
void TemplateJumpHandler::setShared(TemplateJumpHandler *handler) {
    g_handler = handler;
}
