/** What a route shows when its screen throws while drawing: the error's message, in the frame. */
import { useRouteError } from 'react-router-dom';

export function RouteError() {
  const error = useRouteError();
  const message = error instanceof Error ? error.message : String(error);
  return (
    <section className="route-error" role="alert">
      <h1>Something went wrong</h1>
      <p>{message}</p>
    </section>
  );
}
