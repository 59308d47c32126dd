#pragma once

#include <QByteArray>
#include <QLatin1Char>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

namespace quorva::gui {

// One key of a program's settings store (QSettings under the program's organisation and
// application names) with the value it has while nothing is stored. Each key is declared once,
// in the key list of its program (or of both programs), and read and written only through that
// declaration, so its name, type and default are the same wherever it is used.
//
// The key is "group/name", or the name alone outside any group. Flags and numbers give their
// default as such; texts, byte arrays and lists as a text (none: empty; a list holds the one
// text), or as a function where the default is known only when read (a translated text).
// Reading converts as QVariant's toBool, toInt, toUInt, toDouble, toString, toByteArray and
// toStringList do, so a value stored as text (an INI file) reads as before.
template <typename T> class Setting {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                      std::is_same_v<T, unsigned int> || std::is_same_v<T, double> ||
                      std::is_same_v<T, QString> || std::is_same_v<T, QByteArray> ||
                      std::is_same_v<T, QStringList>,
                  "a setting holds a flag, an int, an unsigned, a double, a text, bytes or a list");

public:
    using Default = std::conditional_t<std::is_arithmetic_v<T>, T, const char*>;
    using MakeDefault = T (*)();

    constexpr Setting(const char* group, const char* name, Default defaultValue = Default())
        : m_group(group), m_name(name), m_default(defaultValue)
    {
    }
    constexpr Setting(const char* group, const char* name, MakeDefault makeDefault)
        : m_group(group), m_name(name), m_makeDefault(makeDefault)
    {
    }

    QString key() const
    {
        const QString name = QString::fromLatin1(m_name);
        return m_group == nullptr ? name : QString::fromLatin1(m_group) + QLatin1Char('/') + name;
    }

    constexpr T defaultValue() const
    {
        if (m_makeDefault != nullptr) {
            return m_makeDefault();
        }
        if constexpr (std::is_arithmetic_v<T>) {
            return m_default;
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return m_default == nullptr ? QStringList() : QStringList(QString::fromUtf8(m_default));
        } else if constexpr (std::is_same_v<T, QString>) {
            return m_default == nullptr ? QString() : QString::fromUtf8(m_default);
        } else {
            return m_default == nullptr ? QByteArray() : QByteArray(m_default);
        }
    }

    // The stored value, or the default while the key is not stored.
    T value() const { return value(QSettings()); }
    // The same from another store, such as a program's start-up file.
    T value(const QSettings& store) const
    {
        return fromVariant(store.value(key(), QVariant::fromValue(defaultValue())));
    }
    bool isStored() const { return QSettings().contains(key()); }
    void setValue(const T& value) const { QSettings().setValue(key(), QVariant::fromValue(value)); }

private:
    static T fromVariant(const QVariant& stored)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return stored.toBool();
        } else if constexpr (std::is_same_v<T, int>) {
            return stored.toInt();
        } else if constexpr (std::is_same_v<T, unsigned int>) {
            return stored.toUInt();
        } else if constexpr (std::is_same_v<T, double>) {
            return stored.toDouble();
        } else if constexpr (std::is_same_v<T, QString>) {
            return stored.toString();
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return stored.toStringList();
        } else {
            return stored.toByteArray();
        }
    }

    const char* m_group;
    const char* m_name;
    Default m_default{};
    MakeDefault m_makeDefault = nullptr;
};

} // namespace quorva::gui
