#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorva::util {

// Registry of named implementations of the abstract type T. Entries are appended by the
// concrete factory's constructor; identifiers run from 0 in registration order. Entry names
// travel in messages and files and are turned back into entries with find().
template <typename T> class Factory {
public:
    class Implementation {
    public:
        Implementation(std::string name, std::string description)
            : m_name(std::move(name)), m_description(std::move(description))
        {
        }
        virtual ~Implementation() = default;
        Implementation(const Implementation&) = delete;
        Implementation& operator=(const Implementation&) = delete;

        virtual std::unique_ptr<T> create() const = 0;

        const std::string& name() const { return m_name; }
        const std::string& description() const { return m_description; }
        std::int32_t identifier() const { return m_identifier; }

    private:
        friend class Factory<T>;
        std::string m_name;
        std::string m_description;
        std::int32_t m_identifier = -1;
    };

    template <typename X> class TypedImplementation final : public Implementation {
    public:
        using Implementation::Implementation;
        std::unique_ptr<T> create() const override { return std::make_unique<X>(); }
    };

    virtual ~Factory() = default;

    // A new instance from the entry; a null entry means the first registered entry. Null when
    // the factory has no entries.
    std::unique_ptr<T> create(const Implementation* entry = nullptr) const
    {
        if (entry == nullptr) {
            entry = first();
        }
        return entry != nullptr ? entry->create() : nullptr;
    }

    // The first entry whose name equals name exactly (byte-wise, case-sensitive), or null.
    const Implementation* find(std::string_view name) const
    {
        for (const auto& entry : m_entries) {
            if (entry->name() == name) {
                return entry.get();
            }
        }
        return nullptr;
    }

    // The first registered entry (the default of every configuration record), or null.
    const Implementation* first() const
    {
        return m_entries.empty() ? nullptr : m_entries.front().get();
    }

    const std::vector<std::unique_ptr<Implementation>>& entries() const { return m_entries; }

protected:
    Factory() = default;

    template <typename X> void registerImplementation(std::string name, std::string description)
    {
        auto entry =
            std::make_unique<TypedImplementation<X>>(std::move(name), std::move(description));
        entry->m_identifier = static_cast<std::int32_t>(m_entries.size());
        m_entries.push_back(std::move(entry));
    }

private:
    std::vector<std::unique_ptr<Implementation>> m_entries;
};

} // namespace quorva::util
