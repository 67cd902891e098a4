#pragma once

#include <QtGlobal>

#include <cmark-gfm.h>

//! The memory of cmark-gfm's parses on this thread while a scope is open: one block, kept from
//! parse to parse, handed out in order and taken back whole when the outermost scope closes. A
//! parse makes tens of thousands of small allocations; the system allocator's share of them cost
//! more than the parse itself. Whatever the parser returns lives until the outermost scope ends;
//! freeing it through cmark-gfm is allowed but needless (the tree goes with the scope). A build
//! with AddressSanitizer takes every allocation from the system, so that the fuzz target and the
//! sanitizer tests check the parser's accesses.
class MarkdownArena {
public:
    //! A scope for parsing a text of `length` characters. A long text (a large file) is parsed
    //! with every allocation from the system instead, so that what the parser frees is reused
    //! and the block stays small; the tree still goes with the scope.
    explicit MarkdownArena(qsizetype length = 0);
    ~MarkdownArena();
    MarkdownArena(const MarkdownArena&) = delete;
    MarkdownArena& operator=(const MarkdownArena&) = delete;

    //! The allocator to hand to `cmark_parser_new_with_mem`; only used inside a scope.
    static cmark_mem* allocator();
};
