#pragma once
// Reading the client's state dump in end-to-end tests: the dump as a JSON object, its
// table, and its windows and controls by name (an empty object for a name not there).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <string>

namespace zindle::e2e {

inline QJsonObject Parse(const std::string& dump) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(dump)).object();
}

inline QJsonObject TableOf(const QJsonObject& d) { return d["table"].toObject(); }

inline QJsonObject WindowOf(const QJsonObject& d, const QString& name) {
    for (const auto w : d["windows"].toArray()) {
        if (w.toObject()["name"].toString() == name) return w.toObject();
    }
    return {};
}

inline QJsonObject ControlOf(const QJsonObject& d, const QString& name, const QString& window = "MainForm") {
    for (const auto c : WindowOf(d, window)["controls"].toArray()) {
        if (c.toObject()["name"].toString() == name) return c.toObject();
    }
    return {};
}

}  // namespace zindle::e2e
