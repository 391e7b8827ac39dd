// The last few name lists the window was handed, by revision, so that an overlay pick is resolved
// against the list it was made from even after the game replaced that list.
using System.Collections.Generic;

namespace Orvik
{
    internal sealed class OrvikHandedLists
    {
        // The plugin counts the lists set on a window modulo 2^24, so that a float carries the count exactly.
        const int RevisionModulo = 1 << 24;
        // A pick is made from a menu drawn a frame or two before the poll that delivers it.
        const int Kept = 4;

        readonly List<string>[] lists = new List<string>[Kept];
        readonly int[] revisions = new int[Kept];
        int handed;  // lists handed to this window, not wrapped

        /// <summary>A new window counts from 0: its first list is revision 1.</summary>
        public void Reset() { handed = 0; }

        /// <summary>Keeps a copy of the list just handed over, under the revision the plugin gives it.</summary>
        public void Handed(List<string> names)
        {
            handed++;
            int slot = handed % Kept;
            if (lists[slot] == null) lists[slot] = new List<string>(names.Count);
            lists[slot].Clear();
            lists[slot].AddRange(names);
            revisions[slot] = handed % RevisionModulo;
        }

        /// <summary>
        /// The index in `current` of the name picked at `index` of the list handed under `revision`
        /// (the same name, the same occurrence among equal names). False when that list is no longer
        /// held or the name has left `current`. A record without a revision (0, before any wrap: an
        /// earlier plugin, or a caller of its own) goes as it came, as it always did.
        /// </summary>
        public bool Resolve(int revision, int index, List<string> current, out int resolved)
        {
            resolved = -1;
            List<string> picked = Held(revision);
            if (picked == null)
            {
                if (revision != 0 || handed >= RevisionModulo) return false;
                resolved = index;
                return true;
            }
            if (index < 0 || index >= picked.Count) return false;
            string name = picked[index];
            int occurrence = 0;
            for (int i = 0; i < index; i++) if (picked[i] == name) occurrence++;
            for (int i = 0; i < current.Count; i++)
            {
                if (current[i] != name) continue;
                if (occurrence-- > 0) continue;
                resolved = i;
                return true;
            }
            return false;
        }

        List<string> Held(int revision)
        {
            for (int back = 0; back < Kept && back < handed; back++)
            {
                int slot = (handed - back) % Kept;
                if (revisions[slot] == revision) return lists[slot];
            }
            return null;
        }
    }
}
