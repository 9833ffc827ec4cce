/*
 * Builds the outgoing JSON requests and reads the incoming answers, keeping no state between
 * calls. Requests sent under a client name start from requestObject(), while the discovery
 * broadcast carries no source name and is built on its own. WebSocket text is read leniently,
 * wrong or missing members falling back to defaults; a discovery answer is compared strictly,
 * because it decides whether a host counts as a relay.
 */
#include "remote/msgCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

MsgParse parseMsgCommand(const QString& message, MsgCommand& out)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return MsgParse::NotJson;
    if (!doc.isObject())
        return MsgParse::NotObject;
    const QJsonObject o = doc.object();
    // Reset only after both checks: on NotJson or NotObject the caller's object keeps its old
    // content, and on Ok nothing of an earlier message survives.
    out = MsgCommand();
    out.code = o.value(QStringLiteral("cmd_code")).toInt();
    out.name = o.value(QStringLiteral("cmd_name")).toString();
    // The detour through QVariant accepts a number as well as a text: 40 and "40" both give "40",
    // where QJsonValue::toString() alone would give an empty text for the number.
    out.statusText = o.value(QStringLiteral("cmd_status")).toVariant().toString();
    out.srcClientName = o.value(QStringLiteral("cmd_src_client_name")).toString();
    out.desClientName = o.value(QStringLiteral("cmd_des_client_name")).toString();
    // Both readings are tried without looking at the code: toArray() on a text gives an empty
    // array and toString() on an array an empty text, so at most one of the two fields is filled.
    const QJsonValue names = o.value(QStringLiteral("cmd_value_client_name"));
    for (const QJsonValue& v : names.toArray())
        out.valueClientNames.append(v.toString());
    out.valueClientName = names.toString();
    out.setAvi = o.value(QStringLiteral("cmd_value_client_tarvo_set_avi")).toBool();
    out.setWindow = o.value(QStringLiteral("cmd_value_client_tarvo_set_window")).toBool();
    return MsgParse::Ok;
}

static QJsonObject requestObject(int code, const QString& name, const QString& srcClientName)
{
    QJsonObject o;
    o.insert(QStringLiteral("cmd_code"), code);
    o.insert(QStringLiteral("cmd_name"), name);
    o.insert(QStringLiteral("cmd_status"), int(MsgStatus_Request));
    o.insert(QStringLiteral("cmd_src_client_name"), srcClientName);
    return o;
}

QByteArray msgRequest(int code, const QString& name, const QString& srcClientName)
{
    return QJsonDocument(requestObject(code, name, srcClientName)).toJson(QJsonDocument::Indented);
}

QByteArray msgRequestTo(int code, const QString& name, const QString& srcClientName, const QString& desClientName,
                        const QString& valueKey, bool value)
{
    QJsonObject o = requestObject(code, name, srcClientName);
    o.insert(QStringLiteral("cmd_des_client_name"), desClientName);
    // insert() replaces an existing member, so valueKey must differ from the keys already set.
    o.insert(valueKey, value);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray discoveryRequest()
{
    QJsonObject request;
    request.insert(QStringLiteral("cmd_code"), int(MsgCmd_DiscoveryServer));
    request.insert(QStringLiteral("cmd_name"), QStringLiteral("discovery server"));
    request.insert(QStringLiteral("cmd_status"), int(MsgStatus_Request));
    return QJsonDocument(request).toJson(QJsonDocument::Indented);
}

DiscoveryAnswer judgeDiscoveryAnswer(const QByteArray& datagram)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError)
        return DiscoveryAnswer::NotJson;
    if (!doc.isObject())
        return DiscoveryAnswer::NotObject;
    const QVariantMap map = doc.object().toVariantMap();
    // Numbers of either JSON form match (40 and 40.0); a missing key or any
    // other type never does.
    auto numberIs = [&map](const char* key, double wanted) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.constEnd())
            return false;
        bool ok = false;
        const double v = it->toDouble(&ok);
        const int type = it->userType();
        const bool isNumber = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
                              type == QMetaType::UInt || type == QMetaType::ULongLong;
        return isNumber && ok && v == wanted;
    };
    // Both members must match: our own broadcast, if it came back, has code 1010 but status 10 and
    // is judged Other.
    if (!numberIs("cmd_status", MsgStatus_ServerFound) || !numberIs("cmd_code", MsgCmd_DiscoveryServer))
        return DiscoveryAnswer::Other;
    return DiscoveryAnswer::ServerFound;
}

QString shownRelayText(const QString& text)
{
    // left() counts UTF-16 units: 250 are cut to the first 200, and a shorter text comes back
    // whole.
    return text.left(kMaxShownRelayTextChars);
}
