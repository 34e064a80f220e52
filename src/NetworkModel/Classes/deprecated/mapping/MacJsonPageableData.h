// The envelope of a list the server delivers page by page: it counts the pages merged so
// far, builds the request for the next page from the first page's, and merges a new page
// at the back (loading more) or, by item key, at the front.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include <QSet>

class MacJsonPageableData : public MacJsonData {
    VYRO_MODEL(MacJsonPageableData, MacJsonData)
    VYRO_NUMBER(pageCount, setPageCount)
    VYRO_FLAG(isOver, setIsOver)

public:
    static inline const QString PageCountKey = QStringLiteral("pageCount");

    MacJsonPageableData();

    // The number of the page the next request asks for: pageCount + 1, where pageCount counts
    // the pages merged so far, the first included (1 for a new envelope).
    qint64 currentPage() const;

    // The operation for the next page: the first page's URL with "&pageCount=<n>" (no
    // further defaults), its method and mapping, the answer cache off; not started. Only
    // pushBack() counts a page, so send no second one before the first one's page is merged
    // or its request failed: both would ask for the same page.
    std::shared_ptr<MacJsonHttpOperation>
    buildNextPageOperation(const std::shared_ptr<MacJsonHttpOperation> &previous,
                           QObject *delegate) const;

    // The item list; a paged endpoint class supplies both (this class keeps none).
    virtual std::shared_ptr<LHSafeMutableArray> datas() const { return nullptr; }
    virtual void setDatas(const std::shared_ptr<LHSafeMutableArray> &) {}

    // The `key` text of every item that has one.
    QSet<QString> collectKeys() const;
    // Appends the page's items and counts the page; an empty or missing page ends the
    // paging (isOver) and leaves the list as it is.
    void pushBack(const std::shared_ptr<MacJsonPageableData> &page);
    // Inserts the page's items whose key is not listed yet at the front (each at index 0,
    // so they end up in reverse order); an empty page changes nothing.
    void pushFront(const std::shared_ptr<MacJsonPageableData> &page);
    // The number of items (0 without a list) and the item at an index (null out of range).
    qint64 count() const;
    QVariant objectAtIndex(qint64 index) const;

    // The envelope's copy with the same page count and end flag.
    std::shared_ptr<MacJsonPageableData> mutableCopy() const;

    // The envelope's keys and "pageCount"; the end flag is not archived.
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(const KeyedUnarchiver &coder) override;

    // A clone of the envelope table; paged endpoint classes clone it and connect "data".
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

private:
    void countMergedPage();
};
