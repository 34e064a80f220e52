// The network module: its configuration, its log channel and its JsonOperationManager,
// which sends the API operations of every screen (through the shared module) and the
// module's own request road. The statistics module keeps a private instance.
#pragma once

#include "NetworkModel/Classes/json/JsonOperationManager.h"
#include "NetworkModel/ZELKBaseModelDelegate.h"

#include <QVariantMap>

#include <memory>

class LogChannel;
class ZELKRequestOperation;

class NetworkModel : public ZELKBaseModelDelegate {
public:
    static constexpr const char *kLogChannel = "NetworkModel";

    // `logChannel` names the channel this module logs through with its own mask.
    explicit NetworkModel(const QString &logChannel = QString::fromLatin1(kLogChannel));
    ~NetworkModel() override;

    // The process-wide module, loaded with NetworkConfig::sharedConfig() on first use.
    static NetworkModel &sharedModel();
    static std::shared_ptr<JsonOperationManager> operationManager();

    void loadWithConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) override;
    void unload() override;
    std::shared_ptr<ZELKBaseModelConfigDelegate> config() const override { return m_config; }
    void setConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) override {
        m_config = config;
    }

    std::shared_ptr<JsonOperationManager> manager() const { return m_manager; }
    QVariantMap defaultParams() const { return m_defaultParams; }
    void setDefaultRequestParams(const QVariantMap &params) { m_defaultParams = params; }

    // Sends a request descriptor (see ZELKRequestOperation).
    void requestWithOperation(const std::shared_ptr<ZELKRequestOperation> &operation);

    LogChannel &log() const { return *m_log; }

private:
    std::shared_ptr<ZELKBaseModelConfigDelegate> m_config;
    std::shared_ptr<JsonOperationManager> m_manager;
    QVariantMap m_defaultParams;
    LogChannel *m_log;
};
