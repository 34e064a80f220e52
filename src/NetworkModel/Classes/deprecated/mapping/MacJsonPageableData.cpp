/*
 * Keeps the paging state of a list that arrives in pieces and joins each new piece to it. The next
 * request takes its page number from currentPage(), and pushBack() then stores that same number as
 * the merged count, so request and merge must alternate. The items are reached through the virtual
 * datas() and setDatas(), so without a subclass that stores them a merge leaves no list behind.
 * Both merges fill a fresh list and set it, rather than changing the one already handed out.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <limits>

VYRO_MODEL_IMPL(MacJsonPageableData)

namespace {
const QString kItemKeyProperty = QStringLiteral("key");

// The `key` text of a model item, or a null text.
QString itemKey(const QVariant &item) {
    // An item that holds no model object casts to null here and counts as having no key.
    const auto model =
        std::dynamic_pointer_cast<DynamicCodingJsonData>(item.value<ArchivablePtr>());
    return model ? ModelValue(model->valueForKey(kItemKeyProperty)).text() : QString();
}
} // namespace

MacJsonPageableData::MacJsonPageableData() {
    // The first page arrives with the envelope itself, so a new envelope already counts one page
    // and asks for page 2 next.
    setPageCount(qint64(1));
}

std::shared_ptr<RestObjectMapping> MacJsonPageableData::makeObjectMapping(const ModelClass &self) {
    return MacJsonData::restObjectMapping()->cloneWithClass(self);
}

qint64 MacJsonPageableData::currentPage() const {
    // A count read back from a damaged answer-cache file can sit at the top of the range:
    // the next page then stays there rather than wrapping round to a negative one.
    const qint64 merged = pageCount().integer();
    return merged < std::numeric_limits<qint64>::max() ? merged + 1 : merged;
}

std::shared_ptr<MacJsonHttpOperation>
MacJsonPageableData::buildNextPageOperation(const std::shared_ptr<MacJsonHttpOperation> &previous,
                                            QObject *delegate) const {
    if (!previous)
        return nullptr;
    const QVariantMap params{{PageCountKey, QString::number(currentPage())}};
    const auto built =
        MacJsonHttpOperation::buildRequest(previous->method(), previous->urlString(), params);
    auto operation = MacJsonHttpOperation::operationFor(delegate, previous->method(), built,
                                                        previous->mapping(), false);
    operation->setDelegate(previous->delegate());
    return operation;
}

// Stores the number the last request asked for: from 1, currentPage() gives 2, and the next
// request then asks for 3.
void MacJsonPageableData::countMergedPage() {
    setPageCount(currentPage());
}

QSet<QString> MacJsonPageableData::collectKeys() const {
    QSet<QString> keys;
    const auto list = datas();
    const qint64 n = list ? list->count() : 0;
    for (qint64 i = 0; i < n; ++i) {
        const QString key = itemKey(list->objectAtIndex(i));
        if (!key.isNull())
            keys.insert(key);
    }
    return keys;
}

void MacJsonPageableData::pushBack(const std::shared_ptr<MacJsonPageableData> &page) {
    const auto incoming = page ? page->datas() : nullptr;
    // Counted before the emptiness check, so an empty or missing page also moves the count on.
    countMergedPage();
    if (!incoming || incoming->count() == 0) {
        setIsOver(true);
        return;
    }
    const auto own = datas();
    if (!own) {
        // With no list yet, the page's own list object is handed over, not a copy made here.
        setDatas(incoming);
        return;
    }
    auto merged = std::make_shared<LHSafeMutableArray>(*own);
    for (const QVariant &item : incoming->allObjects())
        merged->addObject(item);
    setDatas(merged);
}

void MacJsonPageableData::pushFront(const std::shared_ptr<MacJsonPageableData> &page) {
    const auto incoming = page ? page->datas() : nullptr;
    if (!incoming || incoming->count() == 0)
        return;
    const auto own = datas();
    if (!own) {
        setDatas(incoming);
        return;
    }
    // The keys are taken once, before the loop, so two new items sharing a key within the page are
    // both inserted. With A, B listed, a page of C, A, D gives D, C, A, B. The page count stays as
    // it is, since this is no further page.
    const QSet<QString> keys = collectKeys();
    auto merged = std::make_shared<LHSafeMutableArray>(*own);
    for (const QVariant &item : incoming->allObjects()) {
        const QString key = itemKey(item);
        if (key.isNull() || !keys.contains(key))
            merged->insertObject(item, 0);
    }
    setDatas(merged);
}

qint64 MacJsonPageableData::count() const {
    const auto list = datas();
    return list ? list->count() : 0;
}

QVariant MacJsonPageableData::objectAtIndex(qint64 index) const {
    const auto list = datas();
    return list ? list->objectAtIndex(index) : QVariant();
}

std::shared_ptr<MacJsonPageableData> MacJsonPageableData::mutableCopy() const {
    auto copy = std::dynamic_pointer_cast<MacJsonPageableData>(MacJsonData::mutableCopy());
    if (!copy)
        return nullptr;
    // Passed on as the raw variant, so a count that came as text stays text.
    copy->setPageCount(pageCount().variant());
    copy->setIsOver(isOver());
    return copy;
}

void MacJsonPageableData::encodeWithCoder(KeyedArchiver &coder) const {
    MacJsonData::encodeWithCoder(coder);
    coder.encodeObject(pageCount().variant(), PageCountKey);
}

void MacJsonPageableData::initWithCoder(const KeyedUnarchiver &coder) {
    // The constructor's 1 survives a missing key; a null count would read as 0 and make the next
    // request ask for page 1 again.
    MacJsonData::initWithCoder(coder);
    // An archive without a page count keeps the first page's.
    if (coder.containsValueForKey(PageCountKey))
        setPageCount(coder.decodeObjectForKey(PageCountKey));
}
