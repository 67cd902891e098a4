#pragma once

#include <cmark-gfm-extension_api.h>

//! The node types of `markdownTableExtension`'s tables.
struct MarkdownTableTypes {
    cmark_node_type table = CMARK_NODE_NONE;
    //! The first row of a table is its header.
    cmark_node_type row = CMARK_NODE_NONE;
    cmark_node_type cell = CMARK_NODE_NONE;
};

//! GitHub's pipe tables for cmark-gfm, read as its own table extension reads them, except that
//! each line is read once, a short row gets no empty cells of its own (the block reader pads
//! rows), and once a table's short rows leave 524,288 cells empty its further lines are no rows.
//! Only for parsers on `MarkdownArena`'s allocator.
cmark_syntax_extension* markdownTableExtension();
const MarkdownTableTypes& markdownTableTypes();
//! The number of columns of a table node; the header row's cell count.
int markdownTableColumns(cmark_node* table);
