#pragma once
// Reading and signing of the algorithm configuration, shared by the libraries and the signing tool.

#include <QString>

namespace ConfigSignature {

// Reads path whole as UTF-8 in text mode (CR LF reads as LF); false when it cannot be opened.
bool readTextFile(const QString& path, QString& text);
// The signature file beside a configuration: its last five characters replaced by ".sig".
QString signaturePath(const QString& configPath);
// 32 lower-case hex digits: MD5 of the UTF-8 text followed by the built-in salt.
QString digest(const QString& text);

} // namespace ConfigSignature
