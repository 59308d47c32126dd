/*
 * Tests how a factory registers classes, finds them by name and creates objects from them. The
 * factories with entries fill them in their constructors; a test then passes an entry from find()
 * to create(), which returns an object of the registered class. ShapeFactory is a single instance
 * shared by the tests, which read it through a const reference.
 */
#include "vision/util/Factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vision/util/Singleton.h"

namespace quorva::util {
namespace {

class Shape {
public:
    virtual ~Shape() = default;
    virtual std::string kind() const = 0;
};

class Circle : public Shape {
public:
    std::string kind() const override { return "circle"; }
};

class Square : public Shape {
public:
    std::string kind() const override { return "square"; }
};

// A concrete factory written like the others here: a singleton that registers in its
// constructor.
class ShapeFactory : public Singleton<ShapeFactory>, public Factory<Shape> {
public:
    static ShapeFactory& singleton()
    {
        static ShapeFactory instance;
        return instance;
    }

private:
    ShapeFactory()
    {
        // The order matters: Circle becomes entry 0 and so the default of create(), while Square
        // gets identifier 1.
        registerImplementation<Circle>("Round shape", "Everything round.");
        registerImplementation<Square>("Square shape", "Four equal sides.");
    }
};

// A second factory of the same interface counts its identifiers from 0 again.
class OtherShapeFactory : public Factory<Shape> {
public:
    OtherShapeFactory() { registerImplementation<Square>("Only squares", "No Description"); }
};

// Registers nothing, so first() and create() have no entry to use and yield null.
class EmptyFactory : public Factory<Shape> {};

TEST(FactoryTest, EntriesKeepRegistrationOrderAndIdentifiers)
{
    const ShapeFactory& factory = ShapeFactory::singleton();
    EXPECT_EQ(&factory, &ShapeFactory::singleton());
    ASSERT_EQ(factory.entries().size(), 2u);
    EXPECT_EQ(factory.entries()[0]->name(), "Round shape");
    EXPECT_EQ(factory.entries()[0]->description(), "Everything round.");
    EXPECT_EQ(factory.entries()[0]->identifier(), 0);
    EXPECT_EQ(factory.entries()[1]->identifier(), 1);
    // first() hands out the address of the object that entries() holds, not a copy.
    EXPECT_EQ(factory.first(), factory.entries()[0].get());

    const OtherShapeFactory other;
    EXPECT_EQ(other.first()->identifier(), 0);
}

TEST(FactoryTest, FindMatchesTheExactName)
{
    const ShapeFactory& factory = ShapeFactory::singleton();
    const auto* square = factory.find("Square shape");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->identifier(), 1);
    // A difference in case or a trailing space is enough to miss, and a miss gives null.
    EXPECT_EQ(factory.find("square shape"), nullptr);
    EXPECT_EQ(factory.find("Square shape "), nullptr);
    EXPECT_EQ(factory.find(""), nullptr);
}

TEST(FactoryTest, CreateMakesTheEntrysClassAndNullMeansTheFirst)
{
    const ShapeFactory& factory = ShapeFactory::singleton();
    EXPECT_EQ(factory.create()->kind(), "circle");
    EXPECT_EQ(factory.create(nullptr)->kind(), "circle");
    EXPECT_EQ(factory.create(factory.find("Square shape"))->kind(), "square");
    // Both results are alive during the comparison, so the second object cannot reuse the first
    // one's address.
    EXPECT_NE(factory.create(), factory.create()) << "each call makes a new instance";

    const EmptyFactory empty;
    EXPECT_EQ(empty.first(), nullptr);
    EXPECT_EQ(empty.create(), nullptr);
}

} // namespace
} // namespace quorva::util
