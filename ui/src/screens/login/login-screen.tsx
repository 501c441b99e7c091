import { ScreenPlaceholder } from '../../widgets/screen-placeholder';

export function LoginScreen() {
  return (
    <main className="standalone-screen">
      <ScreenPlaceholder title="Sign-in" />
    </main>
  );
}
