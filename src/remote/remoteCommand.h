#pragma once
// Text commands of the main window's WebSocket command server: a fixed prefix
// followed by a JSON object. Plain functions.
#include <QByteArray>
#include <QString>

#include <cstdint>

// The first 16 characters of every command.
inline const QString kRemoteCommandPrefix = QStringLiteral("ClientCommand...");
constexpr int kCheckAlivePayloadBytes = 100;  // ping payload 0, 1, ..., 99

// Reads "CommandName" (a JSON string) and "Value1" to "Value3" (JSON numbers)
// of the JSON text; each output not present with its type, and all of them
// when the text is no JSON object, stay as they were.
void parseRemoteCommand(const QString& text, QString& commandName, double& value1, double& value2, double& value3);

// The command value as a slider value: truncated toward zero and held within
// the int range.
int remoteCommandSliderValue(double value);

// The text sent ahead of a frame: "imsageX:<w> imageY:<h> imageBpp:<bpp>".
QString transferReplyText(uint32_t width, uint32_t height, uint32_t bitsPerSample);
// Bytes of such a frame, in unsigned 32-bit arithmetic.
uint32_t transferFrameBytes(uint32_t width, uint32_t height, uint32_t bitsPerSample);

// The ping payload: the bytes 0 to 99.
QByteArray checkAlivePayload();

// The first IPv4 interface address whose text has no "127.0."; empty when none.
QString localIPv4Address();
