// What the window is shown, checked right before each render event: never a destroyed or released
// texture; a copy in 8-bit sRGB of a map that is linear or multisampled; the rectangle upright.
using System;
using UnityEngine;
using UnityEngine.Experimental.Rendering;

namespace Orvik
{
    internal sealed class OrvikFrameSource
    {
        // What the plugin holds now, so that only changes cross over.
        IntPtr handedPointer;
        int handedWidth, handedHeight;
        Vector4 handedRect;
        RenderTexture converted;
        // A map bound as multisampled is resolved into this first (same size and format, one sample).
        RenderTexture resolved;
        RenderTexture loggedConversionOf;
        // What the last GetNativeTexturePtr saw.
        RenderTexture syncedTexture;
        int syncedWidth, syncedHeight, syncedAntiAliasing;
        bool syncedBoundMS;
        GraphicsFormat syncedFormat;
        IntPtr syncedPointer;
        bool syncRequested;

        /// <summary>The texture to blit the map into before the event, or null when the map goes as it is.</summary>
        public RenderTexture ConversionTarget { get; private set; }

        /// <summary>
        /// The texture to resolve the map into before the blit, or null: a multisampled map bound as
        /// such (bindTextureMS) is not resolved by the engine, and a blit would read no picture from it.
        /// </summary>
        public RenderTexture ResolveTarget { get; private set; }

        /// <summary>
        /// Hands the plugin the map's current texture and rectangle when they changed, and says whether a
        /// render event may go out now. Not when the map is unset, destroyed or not created (a texture
        /// the game released stays released), nor in the frame it was seen re-created under the same
        /// object: the plugin then holds no pointer, or the new one for the next frame.
        /// </summary>
        public bool Prepare(int windowId, RenderTexture map, Rect rect, bool flipVertically, UnityEngine.Object context)
        {
            ConversionTarget = null;
            ResolveTarget = null;
            if (map == null || !map.IsCreated())
            {
                DropIfDead(windowId, map);
                return false;
            }
            RenderTexture shown = map;
            if (NeedsCopy(map))
            {
                shown = ConvertedCopy(map, context);
                ConversionTarget = shown;
                ResolveTarget = map.antiAliasing > 1 && map.bindTextureMS ? ResolvedCopy(map) : null;
            }
            else
            {
                DestroyCopy();
            }
            if (ResolveTarget == null) DestroyResolved();
            IntPtr pointer = NativePointer(shown);
            bool recreated = handedPointer != IntPtr.Zero &&
                             (pointer != handedPointer || shown.width != handedWidth || shown.height != handedHeight);
            HandOver(windowId, pointer, shown.width, shown.height, PluginRect(rect, flipVertically));
            return !recreated;
        }

        /// <summary>Takes the texture away from the plugin when the map is unset, destroyed or released.</summary>
        public void DropIfDead(int windowId, RenderTexture map)
        {
            if (map != null && map.IsCreated()) return;
            HandOver(windowId, IntPtr.Zero, 0, 0, handedRect);
            // Created again, it has a new pointer.
            if (ReferenceEquals(map, syncedTexture)) syncedTexture = null;
        }

        /// <summary>The next frame asks the texture for its native pointer, whatever else it sees.</summary>
        public void RequestPointerSync() { syncRequested = true; }

        /// <summary>The window holds nothing of ours any more (it closed, or a new one opens).</summary>
        public void Forget()
        {
            handedPointer = IntPtr.Zero;
            handedWidth = handedHeight = 0;
            syncRequested = true;
        }

        /// <summary>Destroys the sRGB copy, if any; the next window logs the conversion again.</summary>
        public void ReleaseConversion()
        {
            DestroyCopy();
            loggedConversionOf = null;
        }

        void DestroyCopy()
        {
            if (converted != null) UnityEngine.Object.Destroy(converted);
            converted = null;
            DestroyResolved();
        }

        void DestroyResolved()
        {
            if (resolved != null) UnityEngine.Object.Destroy(resolved);
            resolved = null;
        }

        // The pointer changes only when the texture is (re-)created, and every re-creation but one shows
        // here without asking the render thread: a new object, size, format, sample count, binding, or a
        // release seen in a frame. A Release and Create with nothing changed between two frames does not
        // show (nor does the engine re-creating it after losing the device); RefreshTexture() says so.
        // Meanwhile the plugin keeps its own reference: the window shows the old picture, never freed memory.
        IntPtr NativePointer(RenderTexture texture)
        {
            bool unchanged = ReferenceEquals(texture, syncedTexture) && texture.width == syncedWidth && texture.height == syncedHeight &&
                             texture.graphicsFormat == syncedFormat && texture.antiAliasing == syncedAntiAliasing &&
                             texture.bindTextureMS == syncedBoundMS && syncedPointer != IntPtr.Zero;
            if (unchanged && !syncRequested) return syncedPointer;
            syncedPointer = texture.GetNativeTexturePtr();
            syncedTexture = texture;
            syncedWidth = texture.width;
            syncedHeight = texture.height;
            syncedFormat = texture.graphicsFormat;
            syncedAntiAliasing = texture.antiAliasing;
            syncedBoundMS = texture.bindTextureMS;
            syncRequested = false;
            return syncedPointer;
        }

        /// <summary>
        /// The rectangle in the plugin's order (u0, v0 at the window's top left, v counted from the
        /// texture's first row). Unity renders into a render texture upside down where UVs start at
        /// the top (Direct3D), so there v is the map's own y and the map's top, yMax, goes to the window's
        /// top. A texture whose first row is its top (`flipVertically`) holds y at v = 1 - y.
        /// </summary>
        public static Vector4 PluginRect(Rect rect, bool flipVertically)
        {
            bool vIsY = SystemInfo.graphicsUVStartsAtTop != flipVertically;
            return vIsY ? new Vector4(rect.xMin, rect.yMax, rect.xMax, rect.yMin)
                        : new Vector4(rect.xMin, 1f - rect.yMax, rect.xMax, 1f - rect.yMin);
        }

        // The plugin shows stored values as sRGB: a texture without sRGB conversion in a linear
        // colour-space project holds linear light (about gamma 2.2 too dark), whatever its format says
        // (8-bit UNORM, 10- or 16-bit UNORM, float); a multisampled one needs a resolve.
        static bool NeedsCopy(RenderTexture map)
        {
            return map.antiAliasing > 1 || (QualitySettings.activeColorSpace == ColorSpace.Linear && !map.sRGB);
        }

        static string CopyReason(RenderTexture map)
        {
            string reason = map.antiAliasing > 1 ? "multisampled (" + map.antiAliasing + " samples)" : null;
            if (QualitySettings.activeColorSpace == ColorSpace.Linear && !map.sRGB)
                reason = (reason == null ? "" : reason + ", and ") + map.graphicsFormat + " without sRGB conversion in linear colour space";
            return reason;
        }

        // Ours, like the copy: re-made when the map's size or format changes, created again when lost.
        RenderTexture ResolvedCopy(RenderTexture map)
        {
            if (resolved != null && (resolved.width != map.width || resolved.height != map.height || resolved.graphicsFormat != map.graphicsFormat))
                DestroyResolved();
            if (resolved == null)
            {
                resolved = new RenderTexture(map.width, map.height, 0, map.graphicsFormat)
                {
                    name = "Orvik resolve of the map",
                    hideFlags = HideFlags.HideAndDontSave,
                };
            }
            if (!resolved.IsCreated()) resolved.Create();
            return resolved;
        }

        RenderTexture ConvertedCopy(RenderTexture map, UnityEngine.Object context)
        {
            if (converted != null && (converted.width != map.width || converted.height != map.height)) DestroyCopy();
            if (converted == null)
            {
                // Default: sRGB in a linear project, stored as it is in a gamma one. One sample, so that
                // the blit from a multisampled map resolves it.
                converted = new RenderTexture(map.width, map.height, 0, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default)
                {
                    name = "Orvik sRGB copy of the map",
                    hideFlags = HideFlags.HideAndDontSave,
                };
            }
            // Ours to create, also after the engine lost it (a device reset), which gives a new pointer.
            if (!converted.IsCreated())
            {
                converted.Create();
                syncRequested = true;
            }
            if (loggedConversionOf != map)
            {
                Debug.Log("Orvik: the map texture '" + map.name + "' is " + CopyReason(map) + "; the window is shown an 8-bit copy of it, made after the map's cameras each frame.", context);
                loggedConversionOf = map;
            }
            return converted;
        }

        void HandOver(int windowId, IntPtr pointer, int width, int height, Vector4 rect)
        {
            if (pointer == handedPointer && width == handedWidth && height == handedHeight && rect.x == handedRect.x &&
                rect.y == handedRect.y && rect.z == handedRect.z && rect.w == handedRect.w)
                return;
            OrvikNative.ORVIK_SetFrameTexture(windowId, pointer, rect.x, rect.y, rect.z, rect.w);
            handedPointer = pointer;
            handedWidth = width;
            handedHeight = height;
            handedRect = rect;
        }
    }
}
