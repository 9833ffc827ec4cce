/*
 * Helpers for remote control that share no state: one reads a command name and up to three numbers
 * from JSON, another makes a number fit for a slider, and the rest supply the reply text, frame
 * size, test payload and local address. Results follow from the arguments and constants, except
 * for the address, which is asked of the system.
 */
#include "remote/remoteCommand.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>

#include <climits>
#include <cmath>

// An output is written only when its member exists with the right type, so the caller must set
// defaults first. With {"CommandName":"X","Value2":"5"} only the name changes, because "5" is a
// text.
void parseRemoteCommand(const QString& text, QString& commandName, double& value1, double& value2, double& value3)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull() || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    const QJsonValue name = o.value(QStringLiteral("CommandName"));
    if (name.isString())
        commandName = name.toString();
    const struct {
        const char* key;
        double* out;
    } values[] = {{"Value1", &value1}, {"Value2", &value2}, {"Value3", &value3}};
    for (const auto& v : values) {
        const QJsonValue j = o.value(QLatin1String(v.key));
        if (j.isDouble())
            *v.out = j.toDouble();
    }
}

int remoteCommandSliderValue(double value)
{
    // A double outside the int range has no int conversion; the slider holds
    // the value within its own range anyway.
    const double t = std::trunc(value);
    // Written as a negation so that NaN, which fails every comparison, also ends at INT_MIN.
    if (!(t > double(INT_MIN)))
        return INT_MIN;
    if (!(t < double(INT_MAX)))
        return INT_MAX;
    return int(t);
}

QString transferReplyText(uint32_t width, uint32_t height, uint32_t bitsPerSample)
{
    return QStringLiteral("imsageX:") + QString::number(width) + QStringLiteral(" imageY:") + QString::number(height) +
           QStringLiteral(" imageBpp:") + QString::number(bitsPerSample);
}

uint32_t transferFrameBytes(uint32_t width, uint32_t height, uint32_t bitsPerSample)
{
    // Multiplying first keeps fractions of a byte: 4 x 1 pixels at 12 bits give 48 / 8 = 6, while
    // 12 / 8 taken first would lead to 4.
    return width * height * bitsPerSample / 8u;
}

QByteArray checkAlivePayload()
{
    QByteArray payload(kCheckAlivePayloadBytes, '\0');
    for (int i = 0; i < kCheckAlivePayloadBytes; ++i)
        payload[i] = char(i);
    return payload;
}

QString localIPv4Address()
{
    // The first match in the system's order wins; without one the result is a null string.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.toString().contains(QLatin1String("127.0.")))
            return a.toString();
    }
    return QString();
}
