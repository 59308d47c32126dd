#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace kelm::qt::translation {

// The program's language. Windows, tool bars, actions and menus connect languageChanged() to
// their translate() slots and set their texts again when it is emitted.
//
// Catalogues are Qt .qm files named "<catalogue>_<language>.qm" in the search folders (a
// resource folder ":/translations" and the program folder's "../translations" by default);
// English needs none.
class Manager : public QObject {
    Q_OBJECT

public:
    static Manager& singleton();
    // Removes the translators and destroys the manager; main calls it before the application
    // object goes.
    static void destroySingleton();

    ~Manager() override;

    void addCatalogue(const QString& name);
    void addSearchPath(const QString& folder);
    QString language() const { return m_language; }

    // Replaces the installed translators by those of the language (missing catalogues are left
    // out) and emits languageChanged(), also when the language stays the same.
    void setLanguage(const QString& language);

signals:
    void languageChanged();

private:
    Manager();
    void removeTranslators();

    QString m_language = QStringLiteral("en");
    QStringList m_catalogues;
    QStringList m_searchPaths;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

} // namespace kelm::qt::translation
