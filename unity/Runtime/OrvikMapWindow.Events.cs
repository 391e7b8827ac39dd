// The map window component's C# events: one subscriber list per event, each subscriber raised on its
// own, and the window's event records turned into those events.
using System;
using UnityEngine;

namespace Orvik
{
    public sealed partial class OrvikMapWindow
    {
        readonly OrvikHandlers<Action<Vector2>> mouseMoved = new OrvikHandlers<Action<Vector2>>();
        readonly OrvikHandlers<Action<int, Vector2>> mouseButtonDown = new OrvikHandlers<Action<int, Vector2>>();
        readonly OrvikHandlers<Action<int, Vector2>> mouseButtonUp = new OrvikHandlers<Action<int, Vector2>>();
        readonly OrvikHandlers<Action<Vector2, float>> mouseWheel = new OrvikHandlers<Action<Vector2, float>>();
        readonly OrvikHandlers<Action> centerOnPlayer = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> toggleFollowMode = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> followCamera = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> followSelectedLoco = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action<int>> followLoco = new OrvikHandlers<Action<int>>();
        readonly OrvikHandlers<Action<int>> jumpToLocation = new OrvikHandlers<Action<int>>();
        readonly OrvikHandlers<Action<float>> setRotation = new OrvikHandlers<Action<float>>();
        readonly OrvikHandlers<Action> resetRotation = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> toggleSyncRotation = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> toggleFollowPlayer = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> windowOpened = new OrvikHandlers<Action>();
        readonly OrvikHandlers<Action> windowClosed = new OrvikHandlers<Action>();

        // Each subscriber is raised on its own: one that throws is logged and the others still run.

        /// <summary>Pointer moved over the map; position normalised to the client area, (0,0) top left.</summary>
        public event Action<Vector2> MouseMoved { add { mouseMoved.Add(value); } remove { mouseMoved.Remove(value); } }
        /// <summary>Button 0 is the left button, 1 the right one.</summary>
        public event Action<int, Vector2> MouseButtonDown { add { mouseButtonDown.Add(value); } remove { mouseButtonDown.Remove(value); } }
        public event Action<int, Vector2> MouseButtonUp { add { mouseButtonUp.Add(value); } remove { mouseButtonUp.Remove(value); } }
        /// <summary>Wheel notches, positive away from the user; the position is (0,0) while the window has no size.</summary>
        public event Action<Vector2, float> MouseWheel { add { mouseWheel.Add(value); } remove { mouseWheel.Remove(value); } }

        public event Action CenterOnPlayerRequested { add { centerOnPlayer.Add(value); } remove { centerOnPlayer.Remove(value); } }
        public event Action ToggleFollowModeRequested { add { toggleFollowMode.Add(value); } remove { toggleFollowMode.Remove(value); } }
        public event Action FollowCameraRequested { add { followCamera.Add(value); } remove { followCamera.Remove(value); } }
        public event Action FollowSelectedLocoRequested { add { followSelectedLoco.Add(value); } remove { followSelectedLoco.Remove(value); } }
        /// <summary>Index into the names last given to <see cref="SetLocoNames"/>: a pick from a list the game has
        /// replaced since is moved to the same name's index in the new one, or dropped when the name is gone.</summary>
        public event Action<int> FollowLocoRequested { add { followLoco.Add(value); } remove { followLoco.Remove(value); } }
        /// <summary>Index into the names last given to <see cref="SetLocationNames"/>, resolved as for
        /// <see cref="FollowLocoRequested"/>.</summary>
        public event Action<int> JumpToLocationRequested { add { jumpToLocation.Add(value); } remove { jumpToLocation.Remove(value); } }
        /// <summary>The compass was dragged to this bearing in degrees; the window has turned rotation sync off.</summary>
        public event Action<float> SetRotationRequested { add { setRotation.Add(value); } remove { setRotation.Remove(value); } }
        public event Action ResetRotationRequested { add { resetRotation.Add(value); } remove { resetRotation.Remove(value); } }
        public event Action ToggleSyncRotationRequested { add { toggleSyncRotation.Add(value); } remove { toggleSyncRotation.Remove(value); } }
        public event Action ToggleFollowPlayerRequested { add { toggleFollowPlayer.Add(value); } remove { toggleFollowPlayer.Remove(value); } }

        /// <summary>Raised after the window opened (also by <see cref="Reopen"/>) and <see cref="PersistedSettings"/> was read.</summary>
        public event Action WindowOpened { add { windowOpened.Add(value); } remove { windowOpened.Remove(value); } }
        /// <summary>Raised once when the player closes the window; <see cref="Reopen"/> opens it again.</summary>
        public event Action WindowClosed { add { windowClosed.Add(value); } remove { windowClosed.Remove(value); } }

        void Dispatch(ref InputEvent e)
        {
            var position = new Vector2(e.x, e.y);
            switch (e.Kind)
            {
                case InputEventKind.MouseMove: OrvikRaise.Raise(mouseMoved, position, this); break;
                case InputEventKind.LeftDown: OrvikRaise.Raise(mouseButtonDown, 0, position, this); break;
                case InputEventKind.LeftUp: OrvikRaise.Raise(mouseButtonUp, 0, position, this); break;
                case InputEventKind.RightDown: OrvikRaise.Raise(mouseButtonDown, 1, position, this); break;
                case InputEventKind.RightUp: OrvikRaise.Raise(mouseButtonUp, 1, position, this); break;
                case InputEventKind.Wheel: OrvikRaise.Raise(mouseWheel, position, e.delta, this); break;
                case InputEventKind.Command: DispatchCommand(e.Command, e.y, (int)e.delta); break;
            }
        }

        // A pick carries in `revision` the list it was made from.
        void DispatchCommand(OverlayCommand command, float argument, int revision)
        {
            int index;
            switch (command)
            {
                case OverlayCommand.CenterOnPlayer: OrvikRaise.Raise(centerOnPlayer, this); break;
                case OverlayCommand.ToggleFollowMode: OrvikRaise.Raise(toggleFollowMode, this); break;
                case OverlayCommand.FollowCamera: OrvikRaise.Raise(followCamera, this); break;
                case OverlayCommand.FollowSelectedLoco: OrvikRaise.Raise(followSelectedLoco, this); break;
                case OverlayCommand.FollowLoco:
                    if (handedLocoLists.Resolve(revision, (int)argument, locoNames, out index)) OrvikRaise.Raise(followLoco, index, this);
                    break;
                case OverlayCommand.JumpToLocation:
                    if (handedLocationLists.Resolve(revision, (int)argument, locationNames, out index)) OrvikRaise.Raise(jumpToLocation, index, this);
                    break;
                case OverlayCommand.SetRotation: OrvikRaise.Raise(setRotation, argument, this); break;
                case OverlayCommand.ResetRotation: OrvikRaise.Raise(resetRotation, this); break;
                case OverlayCommand.ToggleSyncRotation: OrvikRaise.Raise(toggleSyncRotation, this); break;
                case OverlayCommand.ToggleFollowPlayer: OrvikRaise.Raise(toggleFollowPlayer, this); break;
            }
        }
    }
}
