# Sourced by the install tests of a read-only program folder, with $bin naming it:
# `read_only COMMAND...` runs COMMAND while $bin cannot be written, `unlock_folder` and
# `lock_folder` open and close it for the test's own changes in between.
# Root writes through permissions, so it gets a read-only bind mount in a mount namespace
# of its own; anyone else gets the folder's write permission taken away.
if [ "$(id -u)" -eq 0 ]; then
    unshare -m true 2>/dev/null || { echo "no mount namespaces here" >&2; exit 77; }
    read_only() {
        unshare -m sh -c 'mount --make-rprivate / && mount --bind "$0" "$0" &&
            mount -o remount,bind,ro "$0" && ! touch "$0/.probe" 2>/dev/null && exec "$@"' \
            "$bin" "$@"
    }
    lock_folder() { :; }
    unlock_folder() { :; }
else
    read_only() { "$@"; }
    lock_folder() { chmod a-w "$bin"; }
    unlock_folder() { chmod u+w "$bin"; }
    trap 'chmod u+w "$bin"' EXIT
fi
lock_folder
