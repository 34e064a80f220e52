#include "search/VyroTVSearchRecords.h"

namespace {
constexpr int kMaxRecords = 3;
}

VyroTVSearchRecords *VyroTVSearchRecords::singleton() {
    static auto *records = new VyroTVSearchRecords;
    return records;
}

void VyroTVSearchRecords::addRecord(const QString &word) {
    if (word.isNull())
        return;
    m_records.removeAll(word);
    m_records.append(word);
    while (m_records.size() > kMaxRecords)
        m_records.removeFirst();
}

std::optional<QStringList> VyroTVSearchRecords::getSearchRecords() const {
    if (m_records.isEmpty())
        return std::nullopt;
    return m_records;
}
