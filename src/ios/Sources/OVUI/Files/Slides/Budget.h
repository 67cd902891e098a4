#pragma once

#include "Files/SlideConverter.h"

#include <QtGlobal>

#include <stop_token>

//! What one conversion keeps at most of a deck (parts, pictures, shapes, markup, group depth,
//! open elements, a shadow's reach), the budget that counts it, and how a conversion stops:
//! refused, stopped or too large.
namespace Slides {

constexpr qint64 partBudget = 16 * 1024 * 1024;

constexpr qint64 mediaBudget = 50 * 1024 * 1024;

// What a page keeps at most: the shapes of 200 slides of 100 each, and markup for them with
// room to spare. Neither follows from the part budget: a few bytes of a part ask for a kept
// shape, or for ten times their size in markup.
constexpr qint64 shapeBudget = 20'000;

constexpr qint64 markupBudget = 32 * 1024 * 1024; // characters, pictures aside
// Groups within groups: decks nest a few levels, and every level is a placement to make and an
// element more open while its shapes are read.
constexpr qsizetype groupDepthBudget = 64;

// Elements open at once in a part: the deepest groups and what their shapes hold.
constexpr qsizetype nestingBudget = 256;

// Elements the walk reads between looks at the stop.
constexpr qint64 stopInterval = 256;

//! The package is not one a strict reader accepts.
struct Refused {};

void throwIfStopped(const std::stop_token& stop);

[[noreturn]] void throwTooLarge();

//! What one conversion may keep of the deck, whatever its parts ask for: shapes to draw, the
//! page's markup (pictures have their own read budget) and the nesting of what it reads; and
//! the work it does, with the stop looked at as it goes.
class Budget {
public:
    Budget(const std::stop_token& stop, SlideConverter::Work* work)
        : m_stop(stop), m_work(work ? work : &m_own) {}

    void takeShape() { take(m_shapes, 1); }
    void takeMarkup(qsizetype characters) { take(m_markup, characters); }
    //! One more element read, with `open` elements and `groups` groups open around it.
    void takeElement(qsizetype open, qsizetype groups) {
        if (open > nestingBudget || groups > groupDepthBudget)
            throwTooLarge();
        if (++m_work->elements % stopInterval != 0)
            return;
        if (m_work->looked)
            m_work->looked(*m_work);
        throwIfStopped(m_stop);
    }
    void placedGroup() { ++m_work->groups; }

private:
    static void take(qint64& left, qint64 amount) {
        left -= amount;
        if (left < 0)
            throwTooLarge();
    }

    qint64 m_shapes = shapeBudget;
    qint64 m_markup = markupBudget;
    std::stop_token m_stop;
    SlideConverter::Work m_own;
    SlideConverter::Work* m_work;
};

//! A shadow's offset and blur reach at most this far (100 points), whatever a part asks for.
constexpr double shadowReach = 1'270'000;

} // namespace Slides
