#!/usr/bin/env bash
# Fails when a string connect (SIGNAL(/SLOT() or an on_<object>_<signal> function declared
# under "slots:" (joined by name by setupUi) appears in the given folders. Such joins are
# checked only at run time: a misspelt one leaves a page deaf with a warning in the log.
# A line that must join by text (the hub's text-taking helpers, and a join to any object's
# slots by name) says why in a comment holding "text-connect:", on it or on the line above.
# Usage: scripts/check-connects.sh [folder...]   (default: app)
set -euo pipefail
cd "$(dirname "$0")/.."

folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
    folders=(app)
fi

found=0
for folder in "${folders[@]}"; do
    if [ ! -d "$folder" ]; then
        echo "check-connects: no folder $folder" >&2
        exit 2
    fi
    while IFS= read -r -d '' file; do
        # Comments aside: only code counts; a line marked text-connect: is let through.
        if hits=$(awk '{ marked = index($0, "text-connect:") > 0; line = $0 }
                       markedAbove || marked { line = "" }
                       { markedAbove = marked; sub(/\/\/.*$/, "", line); print line }' "$file" |
            grep -nE '\b(SIGNAL|SLOT)[[:space:]]*\('); then
            while IFS= read -r hit; do
                echo "$file:${hit%%:*}: string connect: ${hit#*:}"
            done <<<"$hits"
            found=1
        fi
        # on_ functions inside a slots section (ends at the next access or signals label).
        if hits=$(sed -e 's|//.*$||' "$file" | awk '
            /^[[:space:]]*(public|protected|private)?[[:space:]]*(slots|Q_SLOTS)[[:space:]]*:/ {
                inSlots = 1; next
            }
            /^[[:space:]]*(public|protected|private|signals|Q_SIGNALS)[[:space:]]*:/ {
                inSlots = 0; next
            }
            /^[[:space:]]*};/ { inSlots = 0 }
            inSlots && /[[:space:]~*&]on_[A-Za-z0-9_]+[[:space:]]*\(/ { print NR ":" $0 }
        '); then
            if [ -n "$hits" ]; then
                while IFS= read -r hit; do
                    echo "$file:${hit%%:*}: on_ function under slots: ${hit#*:}"
                done <<<"$hits"
                found=1
            fi
        fi
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if [ "$found" -ne 0 ]; then
    echo "check-connects: connect by pointer to member in the constructor instead" >&2
    exit 1
fi
echo "check-connects: ${folders[*]} clean"
