/* treemagic FOLDER: the content types the shared MIME database's tree magic gives FOLDER, as a
 * desktop reads an inserted medium's (g_content_type_guess_for_tree), one a line. */
#include <gio/gio.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: treemagic FOLDER\n");
        return 2;
    }
    GFile* root = g_file_new_for_path(argv[1]);
    gchar** types = g_content_type_guess_for_tree(root);
    for (gchar** t = types; t && *t; ++t) printf("%s\n", *t);
    g_strfreev(types);
    g_object_unref(root);
    return 0;
}
