/*
 * Holds the installed translators and exchanges them as a set when the language is chosen. For
 * each registered catalogue setLanguage takes the first file found along the search paths, then
 * tells the listeners. Catalogues and folders added afterwards have no effect until setLanguage is
 * called again.
 */
#include "platform/kelm_qt/translation/Manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace kelm::qt::translation {

namespace {
std::unique_ptr<Manager>& slot()
{
    static std::unique_ptr<Manager> manager;
    return manager;
}
} // namespace

Manager& Manager::singleton()
{
    std::unique_ptr<Manager>& manager = slot();
    if (!manager) {
        manager.reset(new Manager());
    }
    return *manager;
}

void Manager::destroySingleton()
{
    slot().reset();
}

Manager::Manager()
{
    m_searchPaths << QStringLiteral(":/translations");
    // The program folder is known only once the application object exists.
    if (QCoreApplication::instance() != nullptr) {
        m_searchPaths << QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../translations");
    }
}

Manager::~Manager()
{
    removeTranslators();
}

void Manager::addCatalogue(const QString& name)
{
    if (!m_catalogues.contains(name)) {
        m_catalogues << name;
    }
}

void Manager::addSearchPath(const QString& folder)
{
    if (!m_searchPaths.contains(folder)) {
        // A folder added later is searched earlier, so its files win over the default ones.
        m_searchPaths.prepend(folder);
    }
}

void Manager::removeTranslators()
{
    // Translators are uninstalled before clear() destroys them.
    for (const std::unique_ptr<QTranslator>& translator : m_translators) {
        QCoreApplication::removeTranslator(translator.get());
    }
    m_translators.clear();
}

void Manager::setLanguage(const QString& language)
{
    removeTranslators();
    m_language = language;
    for (const QString& catalogue : m_catalogues) {
        // "app" and "de" give "app_de"; load() also tries the name with .qm appended.
        const QString file = catalogue + QLatin1Char('_') + language;
        for (const QString& folder : m_searchPaths) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(file, folder)) {
                QCoreApplication::installTranslator(translator.get());
                m_translators.push_back(std::move(translator));
                break;
            }
        }
    }
    emit languageChanged();
}

} // namespace kelm::qt::translation
