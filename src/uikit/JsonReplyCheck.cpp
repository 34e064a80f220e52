/*
 * Judges whether a reply succeeded and supplies texts for known result codes. The check stops at
 * the first failure, going from the error to the envelope's type to its code. The code table
 * serves only the description lookup and has no say in the check.
 */
#include "uikit/JsonReplyCheck.h"

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

bool JsonReplyCheck::passes(const QVariant &object, const HttpError &error) {
    if (error)
        return false;
    // A variant of another type yields a null pointer, and the cast passes null on, so raw bytes
    // or an empty variant end at the test below.
    const auto envelope = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (!envelope)
        return false;
    // A missing code reads as 0; a text code such as "200" reads as its number.
    return envelope->err_code().integer() == MacJsonData::SuccessCode;
}

const QList<JsonReplyCheck::ResultCode> &JsonReplyCheck::resultCodes() {
    static const QList<ResultCode> codes{
        {200, QStringLiteral("正常")},
        {10001, QStringLiteral("系统错误")},
        {10002, QStringLiteral("SSO请求错误")},
        {10003, QStringLiteral("缺少身份验证TICKET")},
        {10004, QStringLiteral("参数错误")},
        {10005, QStringLiteral("参数值非法")},
        {10006, QStringLiteral("第三方资源调用错误")},
        {10007, QStringLiteral("用户未登录")},
        {10008, QStringLiteral("请求资源不存在")},
        {10009, QStringLiteral("第三方帐号登录绑定失败")},
        {10010, QStringLiteral("二维码扫描登录微信轮询未成功登录")},
    };
    return codes;
}

std::optional<QString> JsonReplyCheck::descriptionForResultCode(qint64 code) {
    // A code outside the table, such as 404, falls through to nullopt rather than an empty text.
    for (const ResultCode &known : resultCodes())
        if (known.code == code)
            return known.description;
    return std::nullopt;
}
